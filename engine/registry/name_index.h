// Hash lookups of registry names: the engine's name comparison (only the ASCII letters fold,
// every other character compares by its UTF-16 code unit), without building a folded copy of
// the name for each lookup.
#pragma once

#include "engine/values/names.h"

#include <QString>
#include <cstddef>
#include <unordered_map>
#include <vector>

struct TwsNameHash {
  std::size_t operator()(const QString& name) const noexcept {
    // FNV-1a over the folded code units.
    std::size_t h = 1469598103934665603ull;
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    for (qsizetype i = 0; i < name.size(); ++i) {
      h ^= std::size_t(wsFoldChar(p[i]));
      h *= 1099511628211ull;
    }
    return h;
  }
};

struct TwsNameEqual {
  bool operator()(const QString& a, const QString& b) const noexcept { return wsSameName(a, b); }
};

// Name -> the items of that name, in registration order (the first and the last are the two
// answers the registry gives: classes and instances take the first, members the last).
template <class T>
class TwsNameIndex {
public:
  void Add(const QString& name, T* item) { FMap[name].push_back(item); }
  void Remove(const QString& name, T* item) {
    auto it = FMap.find(name);
    if (it == FMap.end()) return;
    std::vector<T*>& v = it->second;
    for (auto i = v.begin(); i != v.end(); ++i)
      if (*i == item) {
        v.erase(i);
        break;
      }
    if (v.empty()) FMap.erase(it);
  }
  T* First(const QString& name) const {
    auto it = FMap.find(name);
    return it == FMap.end() ? nullptr : it->second.front();
  }
  T* Last(const QString& name) const {
    auto it = FMap.find(name);
    return it == FMap.end() ? nullptr : it->second.back();
  }
  // All items of the name, oldest first; null when none.
  const std::vector<T*>* All(const QString& name) const {
    auto it = FMap.find(name);
    return it == FMap.end() ? nullptr : &it->second;
  }
  void Clear() { FMap.clear(); }

private:
  std::unordered_map<QString, std::vector<T*>, TwsNameHash, TwsNameEqual> FMap;
};
