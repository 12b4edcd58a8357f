#pragma once
// The global object's "ImageChooser(Sender, ImageViewer)": the image picker on the form given,
// filling the image given.

class TQvMemberCatalog;

void QvAddImageChooserMember(TQvMemberCatalog& catalog);
