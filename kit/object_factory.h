// Creation of kit objects by class name: the factories behind every layout tag and skin kind.
#ifndef NIVORA_KIT_OBJECT_FACTORY_H
#define NIVORA_KIT_OBJECT_FACTORY_H

#include <memory>
#include <vector>

#include "kit/sobject.h"

namespace SOUI {

class SObjectFactory {
 public:
  virtual ~SObjectFactory() = default;
  virtual SObject* NewObject() const = 0;
  virtual LPCWSTR ClassName() const = 0;
  virtual int ClassType() const = 0;
  virtual LPCWSTR BaseClassName() const = 0;
  virtual SObjectFactory* Clone() const = 0;
};

// Factory of class T, named and typed by T's SOUI_CLASS_NAME.
template <class T>
class TplSObjectFactory : public SObjectFactory {
 public:
  SObject* NewObject() const override { return new T; }
  LPCWSTR ClassName() const override { return T::GetClassName(); }
  int ClassType() const override { return T::GetClassType(); }
  LPCWSTR BaseClassName() const override { return T::BaseClassName(); }
  SObjectFactory* Clone() const override { return new TplSObjectFactory<T>(); }
};

// Factories keyed by (class name without regard to case, class type).
class SObjectFactoryMgr {
 public:
  // Keeps a copy of the factory. With replace false an existing registration of the same
  // name and type stays and the call returns false.
  bool RegisterFactory(const SObjectFactory& factory, bool replace = false);
  bool UnregisterFactory(LPCWSTR className, int classType);
  bool HasFactory(LPCWSTR className, int classType) const;
  // A new object (caller owns it), or nullptr when no factory has that name and type.
  SObject* CreateObject(LPCWSTR className, int classType) const;
  // The base class name registered with a class, or nullptr.
  LPCWSTR BaseClassNameOf(LPCWSTR className, int classType) const;

 private:
  const SObjectFactory* Find(LPCWSTR className, int classType) const;
  std::vector<std::unique_ptr<SObjectFactory>> factories_;
};

}  // namespace SOUI

#endif
