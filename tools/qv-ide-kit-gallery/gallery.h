// The gallery's pages: one form showing the painted controls and the icons, with the overlays
// and the wait layer on top and the dialogs opened from it.
#pragma once

#include "ide/model/theme.h"

#include <QString>
#include <QStringList>

class TForm;
class TIDEModalOverlay;

// The page names --page takes.
QStringList GalleryPages();
// Fills the gallery form for a theme; Ctrl+/, Esc and Enter are routed as in the IDE.
void BuildGallery(TForm* AForm, TIDETheme* ATheme);
// Repaints every control of the gallery form from the theme.
void PaintGallery(TForm* AForm, TIDETheme* ATheme);
// Opens a page over the gallery: an overlay or the wait layer on the form; for a dialog page
// the dialog form, shown (not modal) and returned so that it can be shot. Null otherwise.
TForm* OpenGalleryPage(TForm* AForm, TIDETheme* ATheme, const QString& APage);
