/*
 * Builds the form-text tree from live components. Component makes the node of one component and
 * recurses into its children, while Props collects the properties of an object, going down into
 * nested objects and collection items. Values equal to their default are left out. What an earlier
 * read put into the UnknownStore is added again after the known properties and children.
 */
#include "platform/objtext/objwriter.h"

#include "platform/objtext/objcollection.h"
#include "platform/objtext/objidents.h"
#include "platform/objtext/objparser.h"

namespace {

// Sets count as ordinals because their value is handled as a bit mask, so one comparison with the
// default serves them all.
bool IsOrdinalKind(TTypeKind k) {
  return k == TTypeKind::tkInteger || k == TTypeKind::tkInt64 || k == TTypeKind::tkChar || k == TTypeKind::tkWChar ||
         k == TTypeKind::tkEnumeration || k == TTypeKind::tkSet;
}
bool IsStringKind(TTypeKind k) {
  return k == TTypeKind::tkString || k == TTypeKind::tkLString || k == TTypeKind::tkWString || k == TTypeKind::tkUString;
}

}  // namespace

class TObjWriteSession {
public:
  TObjWriteSession(TObjTextWriter& w, TComponent* root) : W(w), Root(root) {}

  TObjNode Component(TComponent* c, int depth) {
    TObjNode n;
    n.Kind = c->ComponentState().Contains(csInline) ? TObjKind::Inline : TObjKind::Object;
    n.Name = c->Name();
    n.ClassName = c->ClassName();
    Props(c, QString(), n.Properties, depth);
    if (W.UnknownStore)
      for (const TObjProperty& p : W.UnknownStore->Properties(c)) n.Properties.push_back(p);
    if (depth > 256) return n;
    QList<TComponent*> children;
    // Without OnGetChildren only the root lists children, as one flat level of the components it
    // owns. Subcomponents are left out, since Props writes them through the property that holds
    // them.
    if (W.OnGetChildren) {
      children = W.OnGetChildren(c, Root);
    } else if (c == Root) {
      for (int i = 0; i < c->ComponentCount(); ++i)
        if (!c->Components(i)->ComponentStyle().Contains(csSubComponent)) children.append(c->Components(i));
    }
    for (TComponent* child : children)
      if (child && child != c) n.Children.push_back(Component(child, depth + 1));
    if (W.UnknownStore)
      for (TObjNode& kept : W.UnknownStore->Children(c)) n.Children.push_back(std::move(kept));
    return n;
  }

  // Appends to one flat list: properties of a nested object go into the same `out`, with the path
  // to it as prefix.
  void Props(TObject* obj, const QString& prefix, std::vector<TObjProperty>& out, int depth) {
    if (depth > 64) return;  // a cycle of nested objects
    for (const TPropertyInfo* prop : obj->ClassType()->Properties()) {
      if (prop->Visibility != TMemberVisibility::mvPublished || prop->IsIndexed || !prop->IsReadable()) continue;
      // The node header carries a component's name. An object that is no component, such as a
      // collection item, keeps its Name property.
      if (prefix.isEmpty() && FoldName(prop->Name) == QLatin1String("name") && dynamic_cast<TComponent*>(obj)) continue;
      if (!prop->IsStored(obj)) continue;
      const QString name = prefix + prop->Name;
      const TTypeKind kind = prop->Kind();
      const TValue tv = prop->GetValue(obj);
      if (kind == TTypeKind::tkClass) {
        TObject* sub = tv.AsObject();
        if (!sub) continue;
        if (auto* coll = dynamic_cast<TObjCollection*>(sub)) {
          if (coll->Count() == 0) continue;
          TObjValue v;
          v.Kind = TObjValueKind::Collection;
          for (int i = 0; i < coll->Count(); ++i) {
            std::vector<TObjProperty> item;
            if (TObjCollectionItem* it = coll->Item(i)) {
              // Item properties start with an empty prefix, since they are relative to the item
              // when read back.
              Props(it, QString(), item, depth + 1);
              if (W.UnknownStore)
                for (const TObjProperty& p : W.UnknownStore->Properties(it)) item.push_back(p);
            }
            // Pushed even when the item is null or has nothing to write, so that the following
            // items keep their positions.
            v.CollectionItems.push_back(std::move(item));
          }
          out.push_back(TObjProperty{name, v, 0});
          continue;
        }
        auto* comp = dynamic_cast<TComponent*>(sub);
        // A component that is not a subcomponent is only referred to, by name. Without a name
        // there is nothing to refer to, and the property is left out.
        if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
          if (prop->IsWritable() && !comp->Name().isEmpty()) out.push_back(TObjProperty{name, TObjValue::Ident(comp->Name()), 0});
          continue;
        }
        // Here the contents are written, not the object: with the prefix "Font." the property Size
        // comes out as "Font.Size". This also holds for a read-only property, which is why
        // writability is checked only after this branch.
        Props(sub, name + QLatin1Char('.'), out, depth + 1);
        continue;
      }
      if (!prop->IsWritable()) continue;
      TValue def;
      if (prop->HasDefault) {
        try {
          def = TValue::FromVariant(prop->Type, prop->Default);
        } catch (const Exception&) {
          // A default that cannot be converted counts as no default.
          def = TValue();
        }
      }
      const bool hasDef = prop->HasDefault && !def.IsEmpty();
      TObjValue v;
      if (IsOrdinalKind(kind)) {
        // Booleans by their ordinal 0 / 1 (a variant True reads as -1).
        const bool isBool = kind == TTypeKind::tkEnumeration && prop->EnumType() && prop->EnumType()->IsBoolean();
        auto ordOf = [isBool](const TValue& x) { return isBool ? qint64(x.AsBoolean() ? 1 : 0) : x.AsOrdinal(); };
        const qint64 ord = ordOf(tv);
        // Without a default an ordinal is written even when it is 0, unlike floats and strings.
        if (hasDef && ordOf(def) == ord) continue;
        if (kind == TTypeKind::tkEnumeration && prop->EnumType()) {
          v = TObjValue::Ident(prop->EnumType()->NameOf(ord));
        } else if (kind == TTypeKind::tkSet && prop->SetType()) {
          QString t = prop->SetType()->ToString(quint32(ord));
          // Cuts off the enclosing brackets: "[akLeft,akTop]" becomes "akLeft,akTop" and then two
          // items, and "[]" becomes an empty set.
          t = t.mid(1, t.size() - 2);
          QStringList items;
          for (const QString& s : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) items.append(s.trimmed());
          v = TObjValue::Set(items);
        } else {
          const TObjIdentMap* map = FindObjIdentMap(prop->Type);
          QString ident;
          // A value that the map has no name for is written as a number.
          if (map && map->ToIdent && map->ToIdent(ord, ident) && !ident.isEmpty()) v = TObjValue::Ident(ident);
          else v = TObjValue::Integer(ord);
        }
      } else if (kind == TTypeKind::tkFloat) {
        const double d = tv.AsFloat();
        // Without a default, 0 is left out, unless a stored function asks for the value (the
        // class's start value is no constant, e.g. today's date).
        if (hasDef ? def.AsFloat() == d : d == 0 && !prop->StoredFn) continue;
        const auto* ft = dynamic_cast<const TFloatTypeInfo*>(prop->Type);
        // Singles are marked so that they get their shortest spelling instead of digits a single
        // cannot hold.
        v = TObjValue::Float(d, ft && ft->FloatType() == TFloatType::ftSingle);
      } else if (IsStringKind(kind)) {
        const QString s = tv.AsString();
        // The same rule as for floats: without a default an empty string is left out unless a
        // stored function exists.
        if (hasDef ? def.AsString() == s : s.isEmpty() && !prop->StoredFn) continue;
        v = TObjValue::String(s);
      } else if (kind == TTypeKind::tkMethod) {
        const TMethod m = tv.AsMethod();
        // The tree holds methods by name only, so without a handler to name them events are left
        // out.
        if (!m.Assigned() || !W.OnFindMethodName) continue;
        const QString mname = W.OnFindMethodName(Root, m);
        if (mname.isEmpty()) continue;
        v = TObjValue::Ident(mname);
      } else if (kind == TTypeKind::tkVariant) {
        const Variant& var = tv.AsVariant();
        // Empty is left out, while Null is written as a word that the reader turns back into Null.
        // Booleans are tested before ordinals so that they are written as True or False and not as
        // numbers.
        if (VarIsEmpty(var)) continue;
        if (VarIsNull(var)) v = TObjValue::Ident(QStringLiteral("Null"));
        else if (var.VType() == varBoolean) v = TObjValue::Ident(tv.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
        else if (VarIsOrdinal(var)) v = TObjValue::Integer(tv.AsOrdinal());
        else if (VarIsFloat(var)) v = TObjValue::Float(tv.AsFloat());
        else v = TObjValue::String(tv.AsString());
      } else if (kind == TTypeKind::tkClassRef) {
        if (!tv.AsClass()) continue;
        v = TObjValue::Ident(tv.AsClass()->ClassName());
      } else {
        continue;
      }
      out.push_back(TObjProperty{name, v, 0});
    }
    // Defined properties follow the published ones; a Write that returns false leaves its property
    // out.
    for (const TObjDefinedProperty* def : ObjDefinedProperties(obj->ClassType())) {
      TObjValue v;
      if (def->Write && def->Write(obj, v)) out.push_back(TObjProperty{prefix + def->Name, std::move(v), 0});
    }
  }

private:
  TObjTextWriter& W;
  TComponent* Root;
};

TObjNode TObjTextWriter::ComponentToNode(TComponent* root) {
  if (!root) throw EWriteError(QStringLiteral("No component to write"));
  // csWriting is set on the root only, and is cleared again on success and on failure alike.
  root->SetStateFlag(csWriting, true);
  try {
    TObjWriteSession s(*this, root);
    TObjNode n = s.Component(root, 0);
    root->SetStateFlag(csWriting, false);
    return n;
  } catch (...) {
    root->SetStateFlag(csWriting, false);
    throw;
  }
}

QString TObjTextWriter::WriteComponent(TComponent* root) { return WriteObjectText(ComponentToNode(root), LineBreak); }

// Gives the properties of one object without a node around them. `root` is only passed on to
// OnFindMethodName, csWriting is not set, and a null object gives an empty list.
std::vector<TObjProperty> TObjTextWriter::ObjectProperties(TObject* obj, TComponent* root) {
  std::vector<TObjProperty> out;
  if (!obj) return out;
  TObjWriteSession s(*this, root);
  s.Props(obj, QString(), out, 0);
  return out;
}
