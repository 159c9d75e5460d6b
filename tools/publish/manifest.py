"""The installation manifest "widgets_config.nivo" from the "components" member of the
product description: addresses made absolute, md5 and unpacked sizes of the built
packages added, keys in the order the installer reads them."""

import collections
import hashlib
import json
import os

from errors import PublishError

MANIFEST_NAME = "widgets_config.nivo"
COMMON_TEXT_KEYS = ("secondAppName", "thirdAppName")
URL_KEYS = ("downLoadUrl", "smallEnableImgUrl", "introduceVideoUrl", "configUrl")
# The installer reads a size of 2 GiB or more correctly only from text (as a number it reads 0).
LARGEST_NUMBER_SIZE = (1 << 31) - 1


def size_value(size):
    return size if size <= LARGEST_NUMBER_SIZE else str(size)


def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


class ServedFiles:
    """The built files by their path below the base URL; remembers which ones are named."""

    def __init__(self, folder, base_url, unpacked):
        self.folder, self.base_url, self.unpacked = folder, base_url, unpacked
        self.used = set()

    def url(self, relative):
        if not relative:
            return ""
        if relative not in self.unpacked:
            raise PublishError("the manifest names %r, which the description does not build" % relative)
        self.used.add(relative)
        return self.base_url + relative

    def unpacked_size(self, relative):
        size = self.unpacked.get(relative)
        if size is None:
            raise PublishError("%r is not a package" % relative)
        return size_value(size)

    def md5(self, relative):
        return md5_of(os.path.join(self.folder, *relative.split("/")))


def element_of(component, served):
    element = collections.OrderedDict()
    for key in ("id", "appPath", "widgetver", "name", "desc"):
        element[key] = component[key]
    package = component["downLoadUrl"]
    element["md5"] = served.md5(package)
    element["unzipSize"] = served.unpacked_size(package)
    for key in COMMON_TEXT_KEYS:
        element[key] = component.get(key, "")
    for key in URL_KEYS:
        element[key] = served.url(component.get(key, ""))
    if component["appPath"] == "Main":
        element["resourceUrl"] = served.url(component["resourceUrl"])
        for prefix in ("browser", "launch"):
            url = component[prefix + "Url"]
            element[prefix + "Ver"] = component[prefix + "Ver"]
            element[prefix + "UnzipSize"] = served.unpacked_size(url)
            element[prefix + "Url"] = served.url(url)
    if component["appPath"] == "WallPaper":
        element["defaultPaperUrl"] = served.url(component["defaultPaperUrl"])
        element["defaultPaperUnzipSize"] = served.unpacked_size(component["defaultPaperUrl"])
    return element


def write(components, served):
    """Writes the manifest into the served folder; refuses built files no element names."""
    manifest = [element_of(c, served) for c in components]
    unused = sorted(set(served.unpacked) - served.used)
    if unused:
        raise PublishError("built but named by no manifest entry: %s" % ", ".join(unused))
    path = os.path.join(served.folder, MANIFEST_NAME)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(manifest, ensure_ascii=False, indent=4) + "\n")
    return path
