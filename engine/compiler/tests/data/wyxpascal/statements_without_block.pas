x := 1;; y := 2
Foo(x, 'a')
Bar()
