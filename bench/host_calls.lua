local Counter = {Value = 0}
function Counter:Add(n)
  self.Value = self.Value + n
  return self.Value
end

for i = 1, 1000000 do
  Counter:Add(1)
end
print(Counter.Value)
