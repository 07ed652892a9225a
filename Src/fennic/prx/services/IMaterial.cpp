/*
 * Gives a material its drawing colour by searching its display name for known colour words, since
 * no other colour source is used here. Parts of words count as well, and table order decides, not
 * the position in the name: "Brass with gold" becomes gold.
 */
#include "prx/services/IMaterial.h"

namespace prx {

namespace {

struct ColorWord
{
    const char* pWord;
    const char* pColor;
};

// Tested in this order: the first word found in the name decides.
const ColorWord kColorWords[] = {
    {"red", "#FF0000"},       {"green", "#008000"},     {"blue", "#0000FF"},   {"black", "#111111"},
    {"magenta", "#FF00FF"},   {"yellow", "#FFFF00"},    {"gray", "#999999"},   {"pink", "#F99CF9"},
    {"violet", "#8D38C9"},    {"brown", "#A52A2A"},     {"grey", "#999999"},   {"beige", "#F5F5DC"},
    {"turquoise", "#43C6DB"}, {"orange", "#FF6F00"},    {"ochre", "#CC7722"},  {"bordeaux", "#50021B"},
    {"sandstone", "#7C7062"}, {"alumide", "#7d8085"},   {"silver", "#C0C0C0"}, {"bronze", "#cd7f32"},
    {"gold", "#FFD700"},      {"aluminium", "#ADB2BD"}, {"brass", "#C69633"},  {"steel", "#336C9F"},
};

}  // namespace

IMaterial::IMaterial() = default;

IMaterial::~IMaterial() = default;

QColor IMaterial::ColorForMaterialName(const QString& sName)
{
    for (const ColorWord& word : kColorWords) {
        if (sName.contains(QLatin1String(word.pWord), Qt::CaseInsensitive)) {
            return QColor(QLatin1String(word.pColor));
        }
    }
    return QColor(QStringLiteral("#FFFFFF"));
}

// GetName is virtual, so this has to run after the subclass is constructed and its name fields are
// filled; otherwise the colour comes from an incomplete name.
void IMaterial::UpdateColorFromName()
{
    m_color = ColorForMaterialName(GetName());
}

}  // namespace prx
