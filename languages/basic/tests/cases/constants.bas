Const Greeting = "hi"
Function F
  Const Two = 2
  F = Two * 21
End Function
Main = Greeting & F()
