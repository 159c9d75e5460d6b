"""The product description, checked whole before anything is packed: every fault is listed,
each naming the component or served file and the field, so that one run shows them all."""

import json

import served_names
from errors import PublishError

TEXT_KEYS = ("widgetver", "name", "desc")
OPTIONAL_TEXT_KEYS = ("secondAppName", "thirdAppName")
OPTIONAL_URL_KEYS = ("smallEnableImgUrl", "introduceVideoUrl", "configUrl")
# Addresses an element must have, by appPath, and whether each names a package.
REQUIRED_URLS = {None: (("downLoadUrl", True),),
                 "Main": (("resourceUrl", False), ("browserUrl", True), ("launchUrl", True)),
                 "WallPaper": (("defaultPaperUrl", True),)}
REQUIRED_TEXTS = {"Main": ("browserVer", "launchVer")}
RECIPE_KINDS = ("archive", "folder", "copy")
RECIPE_KEYS = set(RECIPE_KINDS) | {"level"}


def is_text(value):
    return isinstance(value, str)


def component_label(index, component):
    app_path = component.get("appPath") if isinstance(component, dict) else None
    return "component %d%s" % (index + 1, " (%s)" % app_path if is_text(app_path) else "")


def recipe_faults(relative, recipe):
    label = "files %r" % relative
    if not isinstance(recipe, dict):
        return ["%s: a recipe is an object" % label]
    faults = []
    kinds = [k for k in RECIPE_KINDS if k in recipe]
    if len(kinds) != 1:
        faults.append("%s: needs exactly one of \"archive\", \"folder\" or \"copy\"" % label)
    for key in sorted(set(recipe) - RECIPE_KEYS):
        faults.append("%s: unknown field %r" % (label, key))
    level = recipe.get("level", 5)
    if isinstance(level, bool) or not isinstance(level, int) or not 0 <= level <= 9:
        faults.append("%s: \"level\" must be 0 to 9" % label)
    if "archive" in recipe:
        entries = recipe["archive"]
        if not isinstance(entries, dict) or not entries:
            faults.append("%s: \"archive\" is an object of path in package: source" % label)
        else:
            faults += ["%s: \"archive\" source of %r is not text" % (label, inner)
                       for inner, source in sorted(entries.items()) if not is_text(source)]
    for key in ("folder", "copy"):
        if key in recipe and (not is_text(recipe[key]) or not recipe[key]):
            faults.append("%s: %r is a path below the content folder" % (label, key))
    return faults


def files_faults(files):
    faults = []
    for relative in sorted(files):
        fault = served_names.name_fault(relative)
        if fault:
            faults.append("files %r: %s" % (relative, fault))
        faults += recipe_faults(relative, files[relative])
    faults += ["two served files named %s: %r and %r (one's signature would vouch for the other)"
               % (b.rsplit("/", 1)[-1], a, b) for a, b in served_names.shared_last_names(files)]
    return faults


def is_package(recipe):
    return isinstance(recipe, dict) and ("archive" in recipe or "folder" in recipe)


def address_fault(label, key, value, files, package):
    if not is_text(value):
        return "%s: %r is not text" % (label, key)
    if value not in files:
        return "%s: %r names %r, which \"files\" does not build" % (label, key, value)
    if package and not is_package(files[value]):
        return "%s: %r names %r, which is not a package" % (label, key, value)
    return None


def component_faults(index, component, files):
    label = component_label(index, component)
    if not isinstance(component, dict):
        return ["%s: an element is an object" % label]
    faults = []
    if "id" not in component or not isinstance(component["id"], (int, str)) or isinstance(component["id"], bool):
        faults.append("%s: \"id\" is missing or neither number nor text" % label)
    app_path = component.get("appPath")
    if not is_text(app_path) or not app_path:
        faults.append("%s: \"appPath\" is missing or not text" % label)
    for key in TEXT_KEYS + REQUIRED_TEXTS.get(app_path, ()):
        if key not in component:
            faults.append("%s: %r is missing" % (label, key))
        elif not is_text(component[key]):
            faults.append("%s: %r is not text" % (label, key))
    faults += ["%s: %r is not text" % (label, key) for key in OPTIONAL_TEXT_KEYS
               if key in component and not is_text(component[key])]
    for key, package in REQUIRED_URLS[None] + REQUIRED_URLS.get(app_path, ()):
        if key not in component or component[key] == "":
            faults.append("%s: %r is missing" % (label, key))
        else:
            faults.append(address_fault(label, key, component[key], files, package))
    for key in OPTIONAL_URL_KEYS:
        if component.get(key, ""):
            faults.append(address_fault(label, key, component[key], files, False))
    return [fault for fault in faults if fault]


def unused_faults(components, files):
    named = {value for c in components if isinstance(c, dict) for value in c.values() if is_text(value)}
    return ["files %r: built but named by no component" % relative
            for relative in sorted(files) if relative not in named]


def faults_of(description):
    if not isinstance(description, dict):
        return ["the description's root must be an object with \"components\" and \"files\""]
    components, files = description.get("components"), description.get("files")
    faults = []
    if not isinstance(components, list) or not components:
        faults.append("\"components\" must be a non-empty array of elements")
        components = []
    if not isinstance(files, dict):
        faults.append("\"files\" must be an object: served path: recipe")
        files = {}
    faults += files_faults(files)
    for index, component in enumerate(components):
        faults += component_faults(index, component, files)
    faults += unused_faults(components, files)
    return faults


def read(path):
    """The description, or PublishError listing every fault, one a line."""
    try:
        with open(path, encoding="utf-8") as f:
            description = json.load(f)
    except (OSError, UnicodeDecodeError) as error:
        raise PublishError("cannot read the description: %s" % error)
    except ValueError as error:
        raise PublishError("the description is not JSON: %s" % error)
    faults = faults_of(description)
    if faults:
        raise PublishError("the description has %d fault(s):\n  %s" % (len(faults), "\n  ".join(faults)))
    return description
