ifx > 0 then y := 1
