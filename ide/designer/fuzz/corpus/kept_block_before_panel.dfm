object e
object B:q
OnC=k
end
object Q:TPanel
OnT=d
end
end
