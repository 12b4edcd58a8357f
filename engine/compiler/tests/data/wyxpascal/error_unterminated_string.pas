s := 'abc
