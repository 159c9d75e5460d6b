// The module records built from a parsed installation manifest.
#ifndef NIVORA_ENGINE_MANIFEST_RECORDS_H
#define NIVORA_ENGINE_MANIFEST_RECORDS_H

#include <json/value.h>

#include "engine/module_record.h"
#include "engine/package_source.h"

namespace nivora {

// Appends the records of every element of root, in order, then sorts the list by the
// integer value of id (records with equal values keep their order). Every element
// gets an empty package file in the temporary folder, and its image and package size
// are looked up through source. False, with the list holding what was built so far,
// when root is an object, an element is neither an object nor null, or a package size
// fails. An array without elements and a scalar root give an empty list.
bool BuildModuleList(const Json::Value& root, const PackageSource& source, ModuleList& list);

}  // namespace nivora

#endif
