// Reads form text into components through the reflection layer.
//
// Children are created by class name through the class registry, owned by the root; nested
// "object" blocks are reported to `OnSetParent` so a UI layer can give them a visual parent.
// Properties are set through published TPropertyInfo by kind; dotted names go through
// class-typed properties ("Font.Size"); collections fill a TObjCollection; a component
// reference names a component of the root and is resolved after the whole text is read.
//
// Problems (unknown property or class, a value that does not fit, an event method that is not
// found, a reference that does not resolve) go to `OnError` with a message
// "Line <n>: Error reading <Component>.<Property>: <what>" (or "Line <n>: Class <C> not found").
// A handled problem skips that property (or that object block); an unhandled one raises
// EReadError with the message. Syntax errors raise EParserError before anything is changed.
//
// Components being read carry csLoading and csReading; each hears Loaded once at the end.
// ReadComponent frees the new component when reading fails.
#pragma once

#include "platform/component/component.h"
#include "platform/objtext/objtree.h"
#include "platform/objtext/unknownstore.h"

#include <functional>

enum class TObjReadErrorKind { UnknownProperty, UnknownClass, InvalidValue, MethodNotFound, UnresolvedReference };

struct TObjReadError {
  TObjReadErrorKind Kind;
  QString Message;        // the full text, with the line
  int Line = 0;
  TComponent* Component = nullptr;  // the component being read (null for an unknown class)
  QString PropertyName;   // dotted, as in the text
  QString Value;          // the method name, class name or referenced component name
};

class TObjTextReader {
public:
  // Resolves an event value: sets `method` for `methodName`; an unassigned method makes the
  // assignment a MethodNotFound problem.
  std::function<void(TComponent* root, const QString& methodName, TMethod& method)> OnFindMethod;
  // Sees each problem; `handled` true lets reading go on.
  std::function<void(const TObjReadError& error, bool& handled)> OnError;
  // The class of an object block by its class name; unset, the class registry answers. A null
  // result (a class the caller refuses) counts as an unknown class.
  std::function<const TClassInfo*(const QString& className)> OnResolveClass;
  // A component read from a nested object block, with the component of the enclosing block.
  std::function<void(TComponent* child, TComponent* parent)> OnSetParent;
  // When set, unknown properties (of components and of collection items) and object blocks of
  // unknown classes are kept here, and reported as handled unless OnError says otherwise, so
  // that writing gives them back.
  TObjUnknownStore* UnknownStore = nullptr;

  // Reads into an existing root: its name, properties and children.
  void ReadRootComponent(const QString& text, TComponent* root);
  void ReadRootComponent(const TObjNode& node, TComponent* root);
  // Creates the component the text describes, owned by `owner` (which may be null); null
  // when its class is unknown and the problem was handled.
  TComponent* ReadComponent(const QString& text, TComponent* owner);
  TComponent* ReadComponent(const TObjNode& node, TComponent* owner);
};
