Dim Next
