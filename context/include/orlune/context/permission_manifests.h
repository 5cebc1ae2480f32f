// The thirteen permission manifests (context/manifests/manifests.json, built into the program)
// and the resolution of the application's permissions against them into the command permission
// table.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "orlune/context/permission_manifest.h"
#include "orlune/context/permission_table.h"

namespace orlune::context {

using PermissionManifests = std::map<std::string, PermissionManifest, std::less<>>;

// The permissions granted to the window "main" on the application's own pages.
inline constexpr std::array<std::string_view, 8> kApplicationPermissions = {
    "core:default",    "opener:default",          "dialog:default",           "fs:default",
    "fs:allow-exists", "fs:allow-read-text-file", "fs:allow-write-text-file", "fs:allow-remove"};

// The manifests of manifests.json, in key order ("core", "core:app", ..., "opener"), read anew
// at each call.
PermissionManifests permission_manifests();

// Reads manifests in the form of manifests.json. Throws std::invalid_argument on a malformed
// file.
PermissionManifests parse_permission_manifests(std::string_view json);

// Resolves `permissions` ("<manifest key>:<identifier>", "default" naming the default set) for
// the window `window` and local pages: a set stands for its members in order; each command a
// permission allows gives one grant under "plugin:<service>|<command>" (a denied command one
// under `denied`); a permission without commands adds its scope entries to the global scope of
// its service, creating it even when it adds none. Entries are never merged. Throws
// std::invalid_argument for a name that no manifest holds.
CommandPermissionTable resolve_permissions(const PermissionManifests& manifests,
                                           std::span<const std::string_view> permissions,
                                           std::string_view window = "main");

}  // namespace orlune::context
