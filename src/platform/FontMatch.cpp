#include "FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace plat {

QString installedFontFamily(const QString& family)
{
    // The family goes in as a plain value, not as a pattern text, so
    // characters such as ':' or '-' in a name mean nothing special.
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return family;
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch || !name)
        return family;
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

} // namespace plat
