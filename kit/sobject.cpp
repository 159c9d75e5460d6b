/*
 * Passes the attributes to SetAttribute in document order; a refused value does not stop the rest,
 * and without an application values go in unresolved.
 */
#include "kit/sobject.h"

#include "kit/application.h"
#include "kit/attribute_values.h"

namespace SOUI {

bool SObject::InitFromXml(pugi::xml_node node) {
  if (!node) return false;
  SApplication* app = SApplication::getSingletonPtr();
  for (pugi::xml_attribute attr : node.attributes()) {
    SStringW value = WideFromUtf8(attr.value());
    if (app) value = app->ResolveValue(value);
    SetAttribute(WideFromUtf8(attr.name()), value, true);
  }
  OnInitFinished(node);
  return true;
}

}  // namespace SOUI
