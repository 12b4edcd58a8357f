// Properties a reader met but could not apply (no such published property), and object blocks
// of classes it could not create, kept per object so that writing the object again gives them
// back unchanged (kept blocks follow the object's other children). Entries go away by
// themselves when their object is destroyed.
//
// A store is meant for the thread that reads, writes and frees its objects (the UI thread):
// it must not be destroyed while objects it holds are being destroyed on another thread.
#pragma once

#include "platform/objtext/objtree.h"

#include <QHash>

#include <mutex>

class TObject;

class TObjUnknownStore {
public:
  TObjUnknownStore();
  ~TObjUnknownStore();
  TObjUnknownStore(const TObjUnknownStore&) = delete;
  TObjUnknownStore& operator=(const TObjUnknownStore&) = delete;

  // Keeps `prop` for `obj`; a kept property of the same name is replaced.
  void Keep(const TObject* obj, const TObjProperty& prop);
  // The kept properties of `obj`, in the order first met.
  std::vector<TObjProperty> Properties(const TObject* obj) const;
  // Keeps an object block whose class could not be created, as a child of `parent`.
  void KeepChild(const TObject* parent, const TObjNode& node);
  // The kept blocks of `parent`, in the order met.
  std::vector<TObjNode> Children(const TObject* parent) const;
  void Forget(const TObject* obj);
  void Clear();
  int ObjectCount() const;

private:
  mutable std::mutex FLock;
  QHash<const TObject*, std::vector<TObjProperty>> FProps;
  QHash<const TObject*, std::vector<TObjNode>> FChildren;
  int FHook = -1;
};
