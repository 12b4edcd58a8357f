local s = ''
for i = 1, 200000 do
  s = s .. 'abc'
end
print(s)
