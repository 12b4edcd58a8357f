of := 1; downto := 2; uses := 3; array := 4; name := 5; external := 6; else := 7
format := 1
