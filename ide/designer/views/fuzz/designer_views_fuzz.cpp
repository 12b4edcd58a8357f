// A form text, then actions on the designer harness: presses, moves and releases on the
// surface, keys, inspector values, structure drops, placing, undo, redo and reloads. The text
// runs up to the first NUL byte; each later byte pair is one action and its argument. Never a
// crash, leak or hang; every save reloads; with at most 50 undo entries taken, undoing them all
// gives the first saved text back.
#include "ide/designer/designer.h"
#include "ide/designer/designerundo.h"
#include "ide/designer/views/designharness.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framestructure.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kittreeview.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// One application per input, gone before the input returns: the web engine the kit links keeps
// a global GL context that exit handlers tear down before any application left for them.
class TApp {
public:
  TApp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }

private:
  int FArgc = 1;
  char FName[20] = "designer_views_fuzz";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[noreturn]] void Fail(const char* what, const QString& detail) {
  std::fprintf(stderr, "designer_views_fuzz: %s\n%s\n", what, qPrintable(detail));
  std::abort();
}

const char* const kClasses[] = {"TqvButton", "TqvLabel", "TqvEdit", "TQvPanel", "TqvRectangle", "TQvMemo",
                                "TQvVertScrollBox", "TQvLayout"};
const char* const kValues[] = {"abc", "NaN", "1e400", "64", "-3", "True", "False", "Client", "Top", "#FF00FF00",
                               "akLeft,akRight", "[]", "Arial, 14, Bold", "a\r\nb\r\nc", "", "Btn9", "1x",
                               "2000000", "0.5", "Form1"};
const quint16 kKeys[] = {VirtualKeys::vkLeft, VirtualKeys::vkRight, VirtualKeys::vkUp, VirtualKeys::vkDown,
                         VirtualKeys::vkDelete, VirtualKeys::vkEscape, 'Z', 'Y', 'D', 'C', 'V', 'A', 'X'};

QList<TKitTreeNode*> AllNodes(TKitTreeView* ATree) {
  QList<TKitTreeNode*> out;
  std::function<void(TKitTreeNode*)> walk = [&](TKitTreeNode* n) {
    out << n;
    for (int i = 0; i < n->Count(); ++i) walk(n->Items(i));
  };
  for (int i = 0; i < ATree->NodeCount(); ++i) walk(ATree->Nodes(i));
  return out;
}

void Run(const QString& AText, const uint8_t* AOps, size_t ACount) {
  TIDEDesignHarness h(AText);
  TIDEDesigner* d = h.Designer();
  if (!d->Loaded()) return;
  const QString first = h.SavedText();
  if (!h.LoadText(first)) Fail("a saved text does not reload", h.LoadError());
  bool depthReached = false;
  TControl* surface = d->Surface();
  for (size_t i = 0; i + 1 < ACount && i < 400; i += 2) {
    const uint8_t op = AOps[i] % 11, arg = AOps[i + 1];
    const float x = float((arg & 0x0F) * 24), y = float((arg >> 4) * 16);
    surface = d->Surface();
    if (!surface) break;
    switch (op) {
      case 0: h.DesignView()->SurfaceMouseDown(surface, TMouseButton::mbLeft, TShiftState{}, x, y); break;
      case 1: h.DesignView()->DesignMouseMove(surface, TShiftState{ssLeft}, x, y); break;
      case 2: h.DesignView()->DesignMouseUp(surface, TMouseButton::mbLeft, TShiftState{}, x, y); break;
      case 3: {
        quint16 key = kKeys[arg % std::size(kKeys)];
        QChar ch;
        TShiftState shift;
        if (key >= 'A') shift.Include(ssCtrl);
        if (arg & 0x80) shift.Include(ssShift);
        h.ProcessKeyDown(key, ch, shift);
        break;
      }
      case 4: {
        TFrameInspector* ins = h.Inspector();
        const int rows = ins->GridProps()->RowCount();
        if (rows == 0) break;
        const int row = arg % rows;
        ins->GridProps()->SetCells(1, row, QString::fromLatin1(kValues[(arg / 7) % std::size(kValues)]));
        ins->ApplyPropertyValue(row, true);
        break;
      }
      case 5: {
        const QList<TKitTreeNode*> nodes = AllNodes(h.Structure()->Tree());
        if (nodes.isEmpty()) break;
        bool can = false;
        h.Structure()->DropNode(nodes[(arg & 0x0F) % nodes.size()], nodes[(arg >> 4) % nodes.size()], can);
        break;
      }
      case 6: h.DesignUndo(); break;
      case 7: h.DesignRedo(); break;
      case 8: {
        const QString saved = h.SavedText();
        if (!h.LoadText(saved)) Fail("a saved text does not reload", h.LoadError() + QStringLiteral("\n") + saved);
        break;
      }
      case 9:
        h.DesignBeforeEdit();
        if (d->PlaceControl(QString::fromLatin1(kClasses[arg % std::size(kClasses)]), {x, y})) h.DesignerChanged();
        h.DesignerSelectionChanged();
        break;
      case 10: {
        // An editor opened on a row and closed again, with whatever it applied live.
        TFrameInspector* ins = h.Inspector();
        const int rows = ins->GridProps()->RowCount();
        if (rows == 0) break;
        ins->OpenEditor(arg % rows);
        if (arg & 1) ins->CatcherClick();
        else ins->CloseEditors();
        break;
      }
    }
    if (h.Session().UndoStore()->UndoCount() >= TIDEDesignerUndo::kDefaultDepth) depthReached = true;
  }
  h.DesignView()->CaptureLost();
  const QString last = h.SavedText();
  if (!h.LoadText(last)) Fail("a saved text does not reload", h.LoadError() + QStringLiteral("\n") + last);
  if (depthReached) return;
  h.ChangeViewMode(vmDesign);
  for (int guard = 0; h.Session().CanUndo() && guard < 100; ++guard) h.DesignUndo();
  const QString undone = h.SavedText();
  if (undone != first) Fail("undoing every edit does not give the first text", first + QStringLiteral("\n---\n") + undone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TApp app;
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  if (split > 64 * 1024) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(split));
  const size_t rest = split < size ? size - split - 1 : 0;
  Run(text, data + split + (split < size ? 1 : 0), rest);
  return 0;
}
