// TScreen: the forms that exist, in creation order, and the one the user works in.
#pragma once

#include "platform/component/component.h"
#include "platform/ui/graphics/geometry.h"

class TForm;

class TScreen : public TComponent {
  QV_OBJECT(TScreen)
  explicit TScreen(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  int FormCount() const { return int(FForms.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. FormCount-1.
  TForm* Forms(int index) const;
  // The form whose window is active, else the visible form shown last, else null.
  TForm* ActiveForm() const;

  // The primary screen: its size, the part free of task bars, its scale (device pixels per
  // unit) and the mouse position, in screen coordinates.
  TSizeF Size() const;
  TRectF WorkAreaRect() const;
  float Scale() const;
  TPointF MousePos() const;

  // Kept by the forms themselves.
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);
  void FormShown(TForm* form);

private:
  QList<TForm*> FForms;
  QList<TForm*> FShownOrder;  // last shown last
};

// The process's screen (created on first use, freed with the application object).
TScreen* Screen();
// The screen when there is one (never creates it; for destructors).
TScreen* ExistingScreen();
