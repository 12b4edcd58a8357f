#pragma once
// Stand-ins for component classes whose own folders have not landed yet: the wrapped
// standard controls, and the Pro base chain. Each carries its
// final name and base and nothing of its own, so forms and form texts that name them load;
// the owning folders replace them.

#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

class TqvRectangle : public TRectangle {
  QV_OBJECT(TqvRectangle)
  explicit TqvRectangle(TComponent* AOwner = nullptr) : TRectangle(AOwner) {}
};

class TqvButton : public TButton {
  QV_OBJECT(TqvButton)
  explicit TqvButton(TComponent* AOwner = nullptr) : TButton(AOwner) {}
};

class TqvListView : public TListView {
  QV_OBJECT(TqvListView)
  explicit TqvListView(TComponent* AOwner = nullptr) : TListView(AOwner) {}
};

class TQvProVisualControl : public TRectangle {
  QV_OBJECT(TQvProVisualControl)
  explicit TQvProVisualControl(TComponent* AOwner = nullptr) : TRectangle(AOwner) {}
};

class TQvProPanel : public TQvProVisualControl {
  QV_OBJECT(TQvProPanel)
  explicit TQvProPanel(TComponent* AOwner = nullptr) : TQvProVisualControl(AOwner) {}
};

class TQvProButton : public TQvProVisualControl {
  QV_OBJECT(TQvProButton)
  explicit TQvProButton(TComponent* AOwner = nullptr) : TQvProVisualControl(AOwner) {}
};

// The UI pack's memo is not here yet: the syntax memo stands on the platform memo.
class TQvSyntaxMemo : public TMemo {
  QV_OBJECT(TQvSyntaxMemo)
  explicit TQvSyntaxMemo(TComponent* AOwner = nullptr) : TMemo(AOwner) {}
};
