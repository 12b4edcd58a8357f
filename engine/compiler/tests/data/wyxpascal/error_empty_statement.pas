begin ; end
