// The component palette: the placeable classes of the component catalogue in catalogue order,
// filtered by a search text. A press on an item arms its class for click-to-place; moving the
// pressed mouse 6 px starts a drag onto the design surface, with a picture of the class as the
// drag image and the class name in the frame's tag string while the drag runs.
#pragma once

#include "platform/ui/stdctrls.h"

#include <QImage>
#include <QPointF>
#include <QString>

class TEdit;
class TIDEComponentCatalog;
class TIDETheme;
class TKitEdit;
class TKitListBox;
class TLabel;
class TListBox;

class TFramePalette : public TFrame {
public:
  explicit TFramePalette(TComponent* AOwner = nullptr);
  ~TFramePalette() override;

  void Rebuild(TIDEComponentCatalog* ACatalog);
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void ClearSelection();
  // The selected item's class name; empty without a selection.
  QString SelectedClassName() const;

  // The class names listed now, in list order.
  QStringList ListedClassNames() const;
  // A picture of a new instance of the class in design state, in its catalogue size; a grey
  // placeholder when the class cannot be shown.
  QImage MakePreview(const QString& AClassName) const;

  TLabel* Title() const { return FLblTitle; }
  TKitEdit* SearchEdit() const { return FSearch; }
  TKitListBox* List() const { return FList; }
  bool DragReady() const { return FDragReady; }
  bool Dragging() const { return FDragging; }

  // Mouse on the list and its inner view (points in the sender's coordinates).
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
  void ListMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);

  TNotifyEvent OnClassPicked;

private:
  void FillList();
  void StartDrag();
  QString ItemClassName(int AIndex) const;
  QPointF ToAbsolute(TObject* Sender, float X, float Y) const;

  TIDETheme* FTheme = nullptr;
  TIDEComponentCatalog* FCatalog = nullptr;
  bool FDragReady = false;
  bool FDragging = false;
  QPointF FDragStart;
  int FDragItem = -1;
  TLayout* FLytRoot = nullptr;
  TLabel* FLblTitle = nullptr;
  TEdit* FEdtSearch = nullptr;
  TListBox* FLstPalette = nullptr;
  TKitListBox* FList = nullptr;
  TKitEdit* FSearch = nullptr;
};

// A press must move this far (on either axis) before it becomes a drag.
inline constexpr float kPaletteDragThreshold = 6;
// Size and colour of the drag image when the class cannot be shown.
inline constexpr int kPalettePlaceholderWidth = 100;
inline constexpr int kPalettePlaceholderHeight = 32;
inline constexpr TAlphaColor kPalettePlaceholderColor = 0xFFE8E8E8;
