begin
  break;
end.