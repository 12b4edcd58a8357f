#include "platform/ui/formtext.h"

#include "platform/ui/fmxobject.h"

#include <QSet>

#include <functional>

namespace {
// Internal children, by identity; they never outlive their parent's tree for long, and a
// destroyed one is dropped when it leaves the tree (SetInternalChild(x, false)).
QSet<const TFmxObject*>& Internal() {
  static QSet<const TFmxObject*> set;
  return set;
}
}  // namespace

void SetInternalChild(TFmxObject* child, bool internal) {
  if (internal)
    Internal().insert(child);
  else
    Internal().remove(child);
}

bool IsInternalChild(const TFmxObject* child) { return Internal().contains(child); }

TFormText::TFormText() : FUnknown(std::make_unique<TObjUnknownStore>()) {}
TFormText::~TFormText() = default;

void TFormText::Read(const QString& text, TComponent* root) {
  Errors.clear();
  TObjTextReader reader;
  reader.UnknownStore = FUnknown.get();
  reader.OnFindMethod = OnFindMethod;
  reader.OnError = [this](const TObjReadError& e, bool& handled) {
    Errors << e.Message;
    handled = true;
  };
  reader.OnSetParent = [](TComponent* child, TComponent* parent) {
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
  };
  reader.ReadRootComponent(text, root);
}

QString TFormText::Write(TComponent* root) {
  TObjTextWriter writer;
  writer.UnknownStore = FUnknown.get();
  writer.OnFindMethodName = OnFindMethodName;
  writer.OnGetChildren = [](TComponent* parent, TComponent* r) {
    QList<TComponent*> out;
    auto owned = [r](TComponent* c) { return c->Owner() == r && !c->ComponentStyle().Contains(csSubComponent); };
    // An internal child (a scroll box's content) is left out, its own children are not:
    // they are written as the parent's, where reading puts them back.
    std::function<void(TFmxObject*)> collect = [&](TFmxObject* p) {
      for (int i = 0; i < p->ChildrenCount(); ++i) {
        TFmxObject* c = p->Children(i);
        if (IsInternalChild(c))
          collect(c);
        else if (owned(c))
          out << c;
      }
    };
    if (auto* p = dynamic_cast<TFmxObject*>(parent)) collect(p);
    // Components of the root outside the visual tree (timers, dialogs) follow its children.
    if (parent == r)
      for (int i = 0; i < r->ComponentCount(); ++i) {
        TComponent* c = r->Components(i);
        auto* f = dynamic_cast<TFmxObject*>(c);
        if ((!f || !f->Parent()) && owned(c) && !out.contains(c) && c != r) out << c;
      }
    return out;
  };
  return writer.WriteComponent(root);
}
