#!/usr/bin/env python3
# The winget and Scoop manifests of a release, as tests/release_test.sh's
# manifests group checks them: every field that each format requires,
# every URL a file of this release at the release's URL (given to the
# dist with a trailing slash: no // in any manifest), every hash that
# file's, each architecture its own file, the product codes those of the
# MSIs, winget's scope the one each MSI installs for, and Scoop's paths
# those in the zips.
#
#   check_manifests.py DIST URL VERSION WORK
#
# DIST is the release's dist/, URL where the manifests say its files are,
# VERSION the project's. WORK holds what the shell script read of the
# MSIs and the zips: codes and scopes, a line "BITS PRODUCT_CODE" and
# "BITS machine|user" for each MSI, and zip-BITS.list, the names in each
# zip. It prints a line "FAIL: PROBLEM" for each problem it finds, then
# their count alone on the last line.
import hashlib, json, os, re, sys, yaml
dist, url, version, work = sys.argv[1:]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
def sha256(name):
    with open(os.path.join(dist, name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
def release_file(link, what):
    check(link.startswith(url + "/") and os.path.isfile(os.path.join(dist, link[len(url) + 1:])),
          f"{what}: {link} is no file of this release at {url}")
    return link[len(url) + 1:]
codes = dict(line.split() for line in open(os.path.join(work, "codes")))
scopes = dict(line.split() for line in open(os.path.join(work, "scopes")))
for name in ("winget/Quandrel.Qhint.yaml", "winget/Quandrel.Qhint.installer.yaml",
             "winget/Quandrel.Qhint.locale.en-US.yaml", "scoop/qhint.json"):
    with open(os.path.join(dist, name)) as f:
        check(not re.search(r"(?<!:)//", f.read()), f"{name}: a // in an address")

# winget, the multi-file form: the version, installer and default locale
# manifests, each with the fields its schema requires.
required = {
    "Quandrel.Qhint.yaml": ("version", ["PackageIdentifier", "PackageVersion", "DefaultLocale",
                                        "ManifestType", "ManifestVersion"]),
    "Quandrel.Qhint.installer.yaml": ("installer", ["PackageIdentifier", "PackageVersion",
                                                    "Installers", "ManifestType", "ManifestVersion"]),
    "Quandrel.Qhint.locale.en-US.yaml": ("defaultLocale", ["PackageIdentifier", "PackageVersion",
        "PackageLocale", "Publisher", "PackageName", "License", "ShortDescription",
        "ManifestType", "ManifestVersion"]),
}
manifests = {}
for name, (kind, fields) in required.items():
    with open(os.path.join(dist, "winget", name)) as f:
        m = yaml.safe_load(f)
    manifests[kind] = m
    for field in fields:
        check(m.get(field) not in (None, ""), f"winget/{name}: no {field}")
    check(m.get("ManifestType") == kind, f"winget/{name}: ManifestType {m.get('ManifestType')}")
    check(m.get("PackageIdentifier") == "Quandrel.Qhint", f"winget/{name}: PackageIdentifier")
    check(str(m.get("PackageVersion")) == version, f"winget/{name}: PackageVersion")
    check(m.get("ManifestVersion") == manifests["version"]["ManifestVersion"],
          f"winget/{name}: another ManifestVersion")
check(manifests["version"].get("DefaultLocale") == manifests["defaultLocale"].get("PackageLocale"),
      "winget: DefaultLocale is not the locale manifest's")
installer = manifests["installer"]
arches = {}
for entry in installer.get("Installers", []):
    for field in ("Architecture", "InstallerUrl", "InstallerSha256"):
        check(field in entry, f"winget installer: no {field}")
    check((entry.get("InstallerType") or installer.get("InstallerType")) == "msi",
          "winget installer: not an msi")
    arches[entry.get("Architecture")] = entry
check(sorted(arches) == ["x64", "x86"], f"winget: architectures {sorted(arches)}")
for arch, bits in (("x64", "64"), ("x86", "32")):
    entry = arches.get(arch, {})
    name = release_file(entry.get("InstallerUrl", ""), f"winget {arch}")
    check(name == f"qhint-{version}-win{bits}.msi", f"winget {arch}: {name}")
    if os.path.isfile(os.path.join(dist, name)):
        check(entry.get("InstallerSha256", "").lower() == sha256(name), f"winget {arch}: the hash")
    check(entry.get("ProductCode") == codes[bits], f"winget {arch}: ProductCode is not the MSI's")
    scope = entry.get("Scope") or installer.get("Scope")
    check(scope == scopes[bits], f"winget {arch}: Scope {scope}, and the MSI installs for the {scopes[bits]}")

# Scoop: version, description, homepage and license; each architecture
# its zip, its hash, the folder inside it that holds the command.
with open(os.path.join(dist, "scoop", "qhint.json")) as f:
    scoop = json.load(f)
for field in ("version", "description", "homepage", "license"):
    check(scoop.get(field), f"scoop: no {field}")
check(scoop.get("version") == version, "scoop: version")
check(scoop.get("bin") == "qhint.exe", f"scoop: bin {scoop.get('bin')}")
for arch, bits in (("64bit", "64"), ("32bit", "32")):
    entry = scoop.get("architecture", {}).get(arch, {})
    name = release_file(entry.get("url", ""), f"scoop {arch}")
    check(name == f"qhint-{version}-win{bits}.zip", f"scoop {arch}: {name}")
    if os.path.isfile(os.path.join(dist, name)):
        check(entry.get("hash") == sha256(name), f"scoop {arch}: the hash")
    listed = open(os.path.join(work, f"zip-{bits}.list")).read().split()
    check(f"{entry.get('extract_dir')}/{scoop.get('bin')}" in listed,
          f"scoop {arch}: no {entry.get('extract_dir')}/{scoop.get('bin')} in the zip")
for problem in problems:
    print("FAIL:", problem)
print(len(problems))
