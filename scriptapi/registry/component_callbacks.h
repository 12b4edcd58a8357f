#pragma once
// The callbacks behind the members of the component classes, by qualified name
// ("TQvProFactory.ProListViewAddItemProc"). The owners of the callbacks (the factories, the
// network services, the bridge) add theirs before the component library is registered; a
// member whose callback nobody added is registered with a stand-in that raises
// "<member>: <callback> is not available yet", so a script gets an error naming the missing
// piece, never a silent no-op. Used on the UI thread (registration runs there).

#include "engine/vm/machine_proc.h"

#include <QHash>
#include <QString>
#include <deque>

class TQvComponentCallbacks {
public:
  // The process-wide table.
  static TQvComponentCallbacks& Instance();

  // Adds or replaces the callback of `qualifiedName` (letter case kept; lookups ignore it).
  void Add(const QString& qualifiedName, TMachineProc proc);
  void Remove(const QString& qualifiedName);
  // The callback; unassigned when none was added.
  TMachineProc Find(const QString& qualifiedName) const;
  // The callback, else the stand-in for `memberName` (one stand-in per pair, so two members
  // that name the same callback share one proc).
  TMachineProc Resolve(const QString& qualifiedName, const QString& memberName);
  // Whether `proc` is a stand-in of this table.
  static bool IsStandIn(const TMachineProc& proc);
  // The qualified name `proc` was added or resolved under; empty when unknown.
  QString NameOf(const TMachineProc& proc) const;

private:
  struct TStandIn {
    QString Message;
    QString QualifiedName;
  };
  QHash<QString, TMachineProc> FProcs;   // upper-cased name
  QHash<QString, QString> FNames;        // upper-cased name -> name as added
  QHash<QString, TStandIn*> FStandIns;   // upper-cased "callback|member"
  std::deque<TStandIn> FStandInStore;    // stable addresses: the stand-ins' data
};
