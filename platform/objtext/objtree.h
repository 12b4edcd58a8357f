// The syntax tree of form text: objects with their properties and nested objects, and the
// property values, without any component behind them. The designer and the design-text
// sanitizer edit form text through this tree; the component reader and writer go through it.
//
//   object Form1: TForm1            <- TObjNode (Kind, Name, ClassName, optional [Index])
//     Caption = 'Hello'             <- TObjProperty (dotted Name, Value, Line)
//     Position.X = 10.5
//     object Button1: TButton       <- a child TObjNode
//     end
//   end
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

enum class TObjValueKind : quint8 {
  Integer,     // Text is the spelling: "-12", "$FF"
  Float,       // Text is the spelling: "1.5", "-2.5E3"
  String,      // Text is the decoded string
  Ident,       // Text is the identifier: "True", "alClient", "Button1Click"
  Set,         // SetItems: "[akLeft, akTop]"
  List,        // Items: "( ... )"
  Collection,  // CollectionItems: "< item ... end ... >"
  Binary,      // Bytes: "{ 0A1B... }"
};

struct TObjProperty;

struct TObjValue {
  TObjValueKind Kind = TObjValueKind::Ident;
  QString Text;
  QStringList SetItems;
  std::vector<TObjValue> Items;
  std::vector<std::vector<TObjProperty>> CollectionItems;
  QByteArray Bytes;

  static TObjValue Integer(qint64 v);
  static TObjValue Float(double v, bool single = false);
  static TObjValue String(const QString& s);
  static TObjValue Ident(const QString& name);
  static TObjValue Set(const QStringList& items);
  static TObjValue Binary(const QByteArray& bytes);

  // The integer of an Integer value (decimal or $hex spelling); false when it is none.
  bool ToInteger(qint64& out) const;
  // The number of an Integer or Float value; false when it is none.
  bool ToFloat(double& out) const;
  friend bool operator==(const TObjValue& a, const TObjValue& b);
};

struct TObjProperty {
  QString Name;  // dotted: "TextSettings.Font.Size"
  TObjValue Value;
  int Line = 0;  // 1-based line of the name in the text it was read from; 0 when made in code
  friend bool operator==(const TObjProperty& a, const TObjProperty& b) {
    return a.Name == b.Name && a.Value == b.Value;
  }
};

enum class TObjKind : quint8 { Object, Inherited, Inline };

struct TObjNode {
  TObjKind Kind = TObjKind::Object;
  QString Name;
  QString ClassName;
  int Index = -1;  // "[n]" after the class: the position of an inherited child; -1 when absent
  int Line = 0;
  std::vector<TObjProperty> Properties;
  std::vector<TObjNode> Children;

  // The property of that name (ASCII case-insensitive), or null.
  const TObjProperty* FindProperty(const QString& name) const;
  TObjProperty* FindProperty(const QString& name);
  // The direct child of that name (ASCII case-insensitive), or null.
  TObjNode* FindChild(const QString& name);
};

// Form-text floats: '.' whatever the locale, "E" exponents; 15 significant digits, or for a
// single-precision value the shortest spelling that reads back as the same single.
QString FormTextFloat(double v, bool single = false);
