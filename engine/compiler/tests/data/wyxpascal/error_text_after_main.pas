begin
end.
end.
