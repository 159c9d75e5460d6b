/*
 * Keeps one list of factory copies and answers each call by scanning it for an equal class type
 * and a name equal without regard to case. Registration checks for a match before appending, so a
 * key has one entry and scan order does not decide the result.
 */
#include "kit/object_factory.h"

namespace SOUI {

const SObjectFactory* SObjectFactoryMgr::Find(LPCWSTR className, int classType) const {
  for (const auto& f : factories_) {
    if (f->ClassType() == classType && _wcsicmp(f->ClassName(), className) == 0) return f.get();
  }
  return nullptr;
}

bool SObjectFactoryMgr::RegisterFactory(const SObjectFactory& factory, bool replace) {
  for (auto& f : factories_) {
    if (f->ClassType() == factory.ClassType() && _wcsicmp(f->ClassName(), factory.ClassName()) == 0) {
      if (!replace) return false;
      // The clone is made before reset deletes the old factory, so a clone that throws leaves the
      // existing entry in place.
      f.reset(factory.Clone());
      return true;
    }
  }
  factories_.emplace_back(factory.Clone());
  return true;
}

bool SObjectFactoryMgr::UnregisterFactory(LPCWSTR className, int classType) {
  for (auto it = factories_.begin(); it != factories_.end(); ++it) {
    if ((*it)->ClassType() == classType && _wcsicmp((*it)->ClassName(), className) == 0) {
      // Erasing deletes the owned factory and invalidates the iterator, hence the immediate
      // return.
      factories_.erase(it);
      return true;
    }
  }
  return false;
}

bool SObjectFactoryMgr::HasFactory(LPCWSTR className, int classType) const {
  return Find(className, classType) != nullptr;
}

SObject* SObjectFactoryMgr::CreateObject(LPCWSTR className, int classType) const {
  const SObjectFactory* f = Find(className, classType);
  return f ? f->NewObject() : nullptr;
}

LPCWSTR SObjectFactoryMgr::BaseClassNameOf(LPCWSTR className, int classType) const {
  const SObjectFactory* f = Find(className, classType);
  return f ? f->BaseClassName() : nullptr;
}

}  // namespace SOUI
