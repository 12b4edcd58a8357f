x := not a and (b or -c) * -5 div 2 mod 3 shl 1 xor $F;
y := s is TFoo;
z := [1, 2, 'a'];
w := -y + -(y) - not(y) ^ 2 <> 3;
v := a >= b; u := a <= b; t := a < b
