Dim s
s = "say ""hi"""
Main = s
