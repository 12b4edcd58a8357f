x := - y
