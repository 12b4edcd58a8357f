/*
 * Turns a parsed object tree into live components. A ReadSession walks the tree from the root
 * block down: a block's properties are applied first, then its child blocks are found or created
 * and read the same way. References to other components are queued as fixups and set after the
 * walk, so a property may name a component that comes later in the text. The components met on the
 * way are collected in one list, which drives the loading flags and the calls of Loaded. Problems
 * go through Report, which returns only when they were handled.
 */
#include "platform/objtext/objreader.h"

#include "platform/objtext/objcollection.h"
#include "platform/objtext/objidents.h"
#include "platform/objtext/objparser.h"

#include <cmath>
#include <limits>

namespace {

// A component reference waiting for the end of the walk. Target is the object that holds the
// property and may be a nested object or a collection item; Component is the component around it
// and serves only error reporting, with PropName and Line.
struct Fixup {
  TObject* Target;
  const TPropertyInfo* Prop;
  TComponent* Component;
  QString PropName;
  QString RefName;
  int Line;
};

// State of one read. Root has to be set before ReadBody runs, because child blocks are looked up
// in Root and created with Root as their owner.
class ReadSession {
public:
  ReadSession(TObjTextReader& r) : R(r) {}

  // The root belongs to the caller: it is not freed on failure, and what was set before the
  // failure stays set. Its owner is remembered so that references can also name components beside
  // the root.
  void ReadRoot(const TObjNode& node, TComponent* root) {
    Root = root;
    Owner = root->Owner();
    Run([&] {
      // Done inside Run, so that a failure in the renaming or in the body also clears the root's
      // flags.
      StartLoading(root);
      if (!node.Name.isEmpty() && node.Name != root->Name()) {
        try {
          root->SetName(node.Name);
        } catch (const Exception& e) {
          Problem(TObjReadErrorKind::InvalidValue, node.Line, root, QStringLiteral("Name"), node.Name, e.Message());
        }
      }
      ReadBody(node, root);
    });
  }

  TComponent* ReadNew(const TObjNode& node, TComponent* owner) {
    Owner = owner;
    TComponent* created = nullptr;
    try {
      // Without a parent an unknown class cannot go to the UnknownStore, so null comes back only
      // when OnError handled the problem.
      created = Create(node, owner, nullptr);
      if (!created) return nullptr;
      Root = created;
      // Create has already put the new component into Loading, so Run finishes it together with
      // its children.
      Run([&] { ReadBody(node, created); });
    } catch (...) {
      TObject::Free(created);
      throw;
    }
    return created;
  }

private:
  // The body and then the fixups run while the components still carry csReading. An exception from
  // either clears both flags on the components started so far, and Loaded is not called.
  template <class F>
  void Run(F body) {
    try {
      body();
      ResolveFixups();
    } catch (...) {
      for (TComponent* c : Loading) {
        c->SetStateFlag(csReading, false);
        c->SetStateFlag(csLoading, false);
      }
      throw;
    }
    // csReading goes from all of them before the first Loaded, so a Loaded that looks at another
    // component of this read does not find it still reading. csLoading goes one by one, after the
    // component's own Loaded.
    for (TComponent* c : Loading) c->SetStateFlag(csReading, false);
    for (TComponent* c : Loading) {
      c->Loaded();
      c->SetStateFlag(csLoading, false);
    }
  }

  // The order of this list is the order of the Loaded calls: a component created for a block comes
  // before those created for its child blocks.
  void StartLoading(TComponent* c) {
    c->SetStateFlag(csLoading, true);
    c->SetStateFlag(csReading, true);
    Loading.append(c);
  }

  // Creates the component of an object block (null when the class problem was handled).
  TComponent* Create(const TObjNode& node, TComponent* owner, TComponent* parent) {
    // A set OnResolveClass replaces the registry altogether; its null is not tried again with
    // GetClass.
    const TClassInfo* cls = R.OnResolveClass ? R.OnResolveClass(node.ClassName) : GetClass(node.ClassName);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass()) || !cls->HasFactory()) {
      TObjReadError e{TObjReadErrorKind::UnknownClass, QStringLiteral("Line %1: Class %2 not found").arg(node.Line).arg(node.ClassName),
                      node.Line, parent, QString(), node.ClassName};
      // With a store and a parent the problem starts out as handled, but OnError may still refuse
      // it. Report then throws, and the block is not kept.
      Report(e, R.UnknownStore && parent);
      if (R.UnknownStore && parent) R.UnknownStore->KeepChild(parent, node);
      return nullptr;
    }
    TObject* obj = cls->CreateInstance(owner);
    auto* comp = dynamic_cast<TComponent*>(obj);
    if (!comp) {
      TObject::Free(obj);
      throw EReadError(QStringLiteral("Line %1: Class %2 not found").arg(node.Line).arg(node.ClassName));
    }
    try {
      comp->SetName(node.Name);
    } catch (const Exception& e) {
      // Freed before reporting, since Problem may throw. The report therefore carries a null
      // component, and the name from the block header is passed separately for the message.
      TObject::Free(comp);
      Problem(TObjReadErrorKind::InvalidValue, node.Line, nullptr, QStringLiteral("Name"), node.Name, e.Message(), node.Name);
      return nullptr;  // handled: the block is skipped
    }
    // Entered into Loading only once the name is accepted; a component freed above must not be in
    // the list that Run walks.
    StartLoading(comp);
    return comp;
  }

  void ReadBody(const TObjNode& node, TComponent* comp) {
    for (const TObjProperty& p : node.Properties) ReadProperty(comp, comp, p, QString());
    for (const TObjNode& child : node.Children) {
      TComponent* c = nullptr;
      // A plain "object" block goes straight to Create, and so does a nameless block of the other
      // kinds.
      if (child.Kind != TObjKind::Object && !child.Name.isEmpty()) {
        // The search is in Root, not in comp, because components of nested blocks are created with
        // the root as owner whatever their depth.
        c = Root->FindComponent(child.Name);
        // An inherited or inline block continues the component of its name only when that
        // component is of the block's class; any other block of the name is a block of its
        // own (kept, created or reported like an "object" block), so it is never merged into
        // an unrelated component and lost.
        if (c && !c->ClassType()->InheritsFrom(child.ClassName)) c = nullptr;
        // The check keeps a component named by two blocks from being listed twice, which would
        // call its Loaded twice.
        if (c && !Loading.contains(c)) StartLoading(c);
      }
      if (!c) c = Create(child, Root, comp);
      // A block whose problem was handled is skipped with everything nested in it.
      if (!c) continue;
      // Called before the child's own body is read, so its properties are applied with the parent
      // already announced. Found components are announced as well as new ones.
      if (R.OnSetParent) R.OnSetParent(c, comp);
      ReadBody(child, c);
    }
  }

  // OnError gets `handled` by reference and may change it either way; without OnError the caller's
  // starting value decides.
  void Report(const TObjReadError& e, bool handled = false) {
    if (R.OnError) R.OnError(e, handled);
    if (!handled) throw EReadError(e.Message);
  }

  // Reports a property problem; returns normally only when it was handled.
  bool Problem(TObjReadErrorKind kind, int line, TComponent* comp, const QString& prop, const QString& value,
               const QString& what, const QString& compName = QString()) {
    const QString name = comp ? comp->Name() : compName;
    TObjReadError e{kind, QStringLiteral("Line %1: Error reading %2.%3: %4").arg(line).arg(name, prop, what), line, comp,
                    prop, value};
    Report(e);
    return true;
  }

  // Applies one property line to `target` (the component or a nested object / collection item
  // of it); `prefix` is the dotted path of `target` inside the component, for messages.
  void ReadProperty(TComponent* comp, TObject* target, const TObjProperty& p, const QString& prefix) {
    // With prefix "Columns[1]" and the name "Font.Size" the message shows "Columns[1].Font.Size".
    const QString fullName = prefix.isEmpty() ? p.Name : prefix + QLatin1Char('.') + p.Name;
    // The test on target means that a collection item's property called Name is still read.
    if (target == comp && FoldName(p.Name) == QLatin1String("name")) return;  // names come from the header
    const QStringList parts = p.Name.split(QLatin1Char('.'));
    // A defined property may have a dotted name of its own, so the whole name is tried before it
    // is taken apart as a path.
    if (parts.size() > 1)
      if (const TObjDefinedProperty* def = FindObjDefinedProperty(target->ClassType(), p.Name)) {
        ReadDefined(comp, target, def, p, fullName);
        return;
      }
    TObject* obj = target;
    const TPropertyInfo* prop = nullptr;
    // For "Font.Size" the first round finds Font and moves obj to the object it holds; the second
    // finds Size and leaves the loop with obj and prop ready for Apply.
    for (int i = 0; i < parts.size(); ++i) {
      prop = obj->ClassType()->FindProperty(parts[i]);
      // A published property wins; a defined one is tried only for the last part of the path, on
      // the object reached so far.
      if (i + 1 == parts.size() && (!prop || prop->Visibility != TMemberVisibility::mvPublished)) {
        if (const TObjDefinedProperty* def = FindObjDefinedProperty(obj->ClassType(), parts[i])) {
          ReadDefined(comp, obj, def, p, fullName);
          return;
        }
      }
      if (!prop || prop->Visibility != TMemberVisibility::mvPublished) {
        // Passes the starting target and the untouched property, not obj, so the store keeps the
        // full dotted name with the object the line was written for.
        Unknown(comp, target, p, fullName);
        return;
      }
      if (i + 1 < parts.size()) {
        if (prop->Kind() != TTypeKind::tkClass || !prop->IsReadable()) {
          Unknown(comp, target, p, fullName);
          return;
        }
        obj = prop->GetValue(obj).AsObject();
        if (!obj) {
          Problem(TObjReadErrorKind::InvalidValue, p.Line, comp, fullName, QString(), QStringLiteral("Invalid property path"));
          return;
        }
      }
    }
    try {
      Apply(comp, obj, prop, p, fullName);
    } catch (const EReadError&) {
      // Comes from a collection item whose problem was already reported and refused; catching it
      // below would report it a second time.
      throw;
    } catch (const Exception& e) {
      Problem(TObjReadErrorKind::InvalidValue, p.Line, comp, fullName, QString(),
              QStringLiteral("Invalid property value (%1)").arg(e.Message()));
    }
  }

  // Hands the raw value to the property's own Read function. A definition without one counts as
  // read-only, and its exception is reported like a value that does not fit.
  void ReadDefined(TComponent* comp, TObject* obj, const TObjDefinedProperty* def, const TObjProperty& p,
                   const QString& fullName) {
    try {
      if (!def->Read) throw EConvertError(QStringLiteral("read-only property"));
      def->Read(obj, p.Value);
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      Problem(TObjReadErrorKind::InvalidValue, p.Line, comp, fullName, QString(),
              QStringLiteral("Invalid property value (%1)").arg(e.Message()));
    }
  }

  void Unknown(TComponent* comp, TObject* target, const TObjProperty& p, const QString& fullName) {
    const QString what = QStringLiteral("Property %1 does not exist").arg(fullName);
    TObjReadError e{TObjReadErrorKind::UnknownProperty,
                    QStringLiteral("Line %1: Error reading %2.%3: %4").arg(p.Line).arg(comp->Name(), fullName, what), p.Line,
                    comp, fullName, QString()};
    const bool keep = R.UnknownStore != nullptr;
    // Reported before it is kept: if OnError refuses the problem, Report throws and nothing enters
    // the store.
    Report(e, keep);
    if (keep) R.UnknownStore->Keep(target, p);
  }

  // Thrown out of Apply and turned into an InvalidValue problem by ReadProperty, which adds line,
  // component and property name.
  [[noreturn]] static void Bad() { throw EConvertError(QStringLiteral("wrong kind of value")); }

  // Converts the value by the kind of the property. Class-typed properties are dealt with before
  // the general check for writability, because a collection is filled in place and its property
  // may be read-only.
  void Apply(TComponent* comp, TObject* obj, const TPropertyInfo* prop, const TObjProperty& p, const QString& fullName) {
    const TObjValue& v = p.Value;
    const TTypeKind kind = prop->Kind();
    if (kind == TTypeKind::tkClass) {
      TObject* current = prop->IsReadable() ? prop->GetValue(obj).AsObject() : nullptr;
      if (v.Kind == TObjValueKind::Collection) {
        auto* coll = dynamic_cast<TObjCollection*>(current);
        if (!coll) Bad();
        coll->BeginUpdate();
        try {
          // The items in the text replace the existing ones; they are not merged.
          coll->Clear();
          for (const auto& item : v.CollectionItems) {
            // The new item is already counted, so Count() - 1 is its 0-based index: messages about
            // the second item say "[1]".
            TObjCollectionItem* it = coll->AddItem();
            for (const TObjProperty& ip : item)
              ReadProperty(comp, it, ip, QStringLiteral("%1[%2]").arg(fullName).arg(coll->Count() - 1));
          }
        } catch (...) {
          coll->EndUpdate();
          throw;
        }
        coll->EndUpdate();
        return;
      }
      if (v.Kind != TObjValueKind::Ident || !prop->IsWritable()) Bad();
      if (v.Text.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
        prop->SetValue(obj, TValue::FromObject(prop->Type, nullptr));
        return;
      }
      // Only queued: the named component may not exist yet. Until ResolveFixups the property keeps
      // its old value.
      Fixups.append(Fixup{obj, prop, comp, fullName, v.Text, p.Line});
      return;
    }
    if (!prop->IsWritable()) throw EConvertError(QStringLiteral("read-only property"));
    switch (kind) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64: {
        qint64 i = 0;
        if (v.Kind == TObjValueKind::Ident) {
          // An identifier is accepted for an integer only when the type has a map that knows the
          // name.
          const TObjIdentMap* map = FindObjIdentMap(prop->Type);
          if (!map || !map->FromIdent || !map->FromIdent(v.Text, i))
            throw EConvertError(QStringLiteral("'%1' is not a value of %2").arg(v.Text, prop->Type->Name()));
        } else if (!v.ToInteger(i)) {
          Bad();
        }
        // 32-bit unsigned values (colours) come as signed integers from writers that knew
        // only Integer: -1 is $FFFFFFFF.
        if (auto* ot = dynamic_cast<const TOrdinalTypeInfo*>(prop->Type);
            ot && ot->OrdType() == TOrdType::otULong && i < 0 && i >= -qint64(0x80000000))
          i += qint64(0x100000000);
        prop->SetVariant(obj, Variant(i));
        return;
      }
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar: {
        qint64 i = 0;
        // A string of one UTF-16 unit gives its code, so 'A' becomes 65. A longer or empty string
        // fails in ToInteger, which takes only Integer values.
        if (v.Kind == TObjValueKind::String && v.Text.size() == 1) i = v.Text.at(0).unicode();
        else if (!v.ToInteger(i)) Bad();
        prop->SetVariant(obj, Variant(i));
        return;
      }
      case TTypeKind::tkEnumeration: {
        const TEnumTypeInfo* e = prop->EnumType();
        if (v.Kind != TObjValueKind::Ident || !e) Bad();
        const int ord = e->ValueOf(v.Text);
        if (ord < 0) throw EConvertError(QStringLiteral("'%1' is not a value of %2").arg(v.Text, e->Name()));
        prop->SetValue(obj, TValue::FromVariant(prop->Type, Variant(qint64(ord))));
        return;
      }
      case TTypeKind::tkFloat: {
        double d = 0;
        if (v.Kind == TObjValueKind::Ident) {
          const QString t = v.Text.toUpper();
          if (t == QLatin1String("NAN")) d = std::numeric_limits<double>::quiet_NaN();
          else if (t == QLatin1String("INF")) d = std::numeric_limits<double>::infinity();
          else Bad();
        } else if (!v.ToFloat(d)) {
          Bad();
        }
        prop->SetVariant(obj, Variant(d));
        return;
      }
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString:
        if (v.Kind != TObjValueKind::String) Bad();
        prop->SetVariant(obj, Variant(v.Text));
        return;
      case TTypeKind::tkSet: {
        const TSetTypeInfo* st = prop->SetType();
        if (v.Kind != TObjValueKind::Set || !st) Bad();
        // The items are joined again for FromString: akLeft and akTop become "akLeft,akTop".
        prop->SetVariant(obj, Variant(qint64(st->FromString(v.SetItems.join(QLatin1Char(','))))));
        return;
      }
      case TTypeKind::tkVariant: {
        Variant var;
        qint64 i = 0;
        double d = 0;
        // A variant declares no type, so the spelling decides: 5 becomes an integer, 5.0 a float,
        // '5' a string. Identifiers other than True, False and Null are refused.
        if (v.ToInteger(i)) var = Variant(i);
        else if (v.Kind == TObjValueKind::Float && v.ToFloat(d)) var = Variant(d);
        else if (v.Kind == TObjValueKind::String) var = Variant(v.Text);
        else if (v.Kind == TObjValueKind::Ident && v.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) var = Variant(true);
        else if (v.Kind == TObjValueKind::Ident && v.Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) var = Variant(false);
        else if (v.Kind == TObjValueKind::Ident && v.Text.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) var = Variant::Null();
        else Bad();
        prop->SetValue(obj, TValue::Make(prop->Type, var));
        return;
      }
      case TTypeKind::tkMethod: {
        if (v.Kind != TObjValueKind::Ident) Bad();
        TMethod m;
        if (R.OnFindMethod) R.OnFindMethod(Root, v.Text, m);
        if (!m.Assigned()) {
          // Reported here rather than thrown, so that the problem has its own kind and carries the
          // method name. When it is handled, the property stays as it was.
          Problem(TObjReadErrorKind::MethodNotFound, p.Line, comp, fullName, v.Text, QStringLiteral("Invalid property value"));
          return;
        }
        prop->SetValue(obj, TValue::FromMethod(prop->Type, m));
        return;
      }
      case TTypeKind::tkClassRef: {
        if (v.Kind != TObjValueKind::Ident) Bad();
        const TClassInfo* c = GetClass(v.Text);
        if (!c) throw EConvertError(QStringLiteral("Class %1 not found").arg(v.Text));
        prop->SetValue(obj, TValue::FromClass(prop->Type, c));
        return;
      }
      default: Bad();
    }
  }

  // Names are tried from the inside out: the root itself, the root's components, then those of the
  // owner. A component in the root therefore hides one of the same name beside it.
  TComponent* FindRef(const QString& name) const {
    if (FoldName(name) == FoldName(Root->Name())) return Root;
    if (TComponent* c = Root->FindComponent(name)) return c;
    if (Owner)
      if (TComponent* c = Owner->FindComponent(name)) return c;
    return nullptr;
  }

  void ResolveFixups() {
    for (const Fixup& f : Fixups) {
      TComponent* ref = FindRef(f.RefName);
      const TClassInfo* want = f.Prop->PropertyClass();
      // A property without a known class takes any component that was found.
      if (!ref || (want && !ref->InheritsFrom(want))) {
        const QString what = ref ? QStringLiteral("Component %1 is no %2").arg(f.RefName, want->ClassName())
                                 : QStringLiteral("Component %1 not found").arg(f.RefName);
        Problem(TObjReadErrorKind::UnresolvedReference, f.Line, f.Component, f.PropName, f.RefName, what);
        // A handled problem leaves this property alone, and the remaining references are still
        // resolved.
        continue;
      }
      f.Prop->SetValue(f.Target, TValue::FromObject(f.Prop->Type, ref));
    }
    Fixups.clear();
  }

  TObjTextReader& R;
  TComponent* Root = nullptr;
  TComponent* Owner = nullptr;
  // Holds a component at most once and does not own it.
  QList<TComponent*> Loading;
  QList<Fixup> Fixups;
};

}  // namespace

void TObjTextReader::ReadRootComponent(const QString& text, TComponent* root) { ReadRootComponent(ParseObjectText(text), root); }

void TObjTextReader::ReadRootComponent(const TObjNode& node, TComponent* root) {
  if (!root) throw EReadError(QStringLiteral("No root component to read into"));
  ReadSession s(*this);
  s.ReadRoot(node, root);
}

TComponent* TObjTextReader::ReadComponent(const QString& text, TComponent* owner) { return ReadComponent(ParseObjectText(text), owner); }

TComponent* TObjTextReader::ReadComponent(const TObjNode& node, TComponent* owner) {
  ReadSession s(*this);
  return s.ReadNew(node, owner);
}
