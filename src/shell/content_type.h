#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korvane::shell {

// The type of a body whose first bytes carry a fixed signature (images,
// fonts, audio, video, archives, pdf, executables). Text formats are never
// detected.
std::optional<std::string_view> detect_signature_type(std::span<const std::uint8_t> body);

// The type named by the text after the last "." of the path; "text/html" for
// an unknown extension or a path without ".".
std::string_view extension_content_type(std::string_view path);

// The Content-Type of a served asset: the signature first (skipped for
// ".svg" paths), else the extension of the requested path.
std::string_view asset_content_type(std::string_view requested_path,
                                    std::span<const std::uint8_t> body);

}  // namespace korvane::shell
