// Form-text registration of the drawing types: identifier maps of TAlphaColor ("claWhite",
// "xFF1F61B0") and TCursor ("crHandPoint"), the "PNG" data of bitmaps. Runs once; the types'
// constructors call it, so anything that streams them has it.
#pragma once

class TTypeInfo;

void EnsureGraphicsStreaming();
