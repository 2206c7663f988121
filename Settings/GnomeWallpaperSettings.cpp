/*
 * Reads GNOME's wallpaper URI and dark-mode preference through GIO's GSettings and reports
 * changes. The constructor checks each schema in the default schema source before building a
 * GSettings object. It keeps the background object only when its schema has picture-uri, and the
 * interface object only when its schema has color-scheme. Both "changed" signals go to the static
 * changed trampoline, with this object as user data. changed filters by key and calls onChange,
 * pictureUri combines prefersDark with the two URI keys, and Release disconnects that handler
 * before dropping the reference.
 */
#include "Settings/GnomeWallpaperSettings.h"

// gio names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <cstring>

namespace orlet {
namespace {

const char* const pictureKey = "picture-uri";
const char* const darkPictureKey = "picture-uri-dark";
const char* const colorSchemeKey = "color-scheme";

struct SchemaRelease {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// Looked up first: g_settings_new() aborts on a schema that is not installed.
std::unique_ptr<GSettingsSchema, SchemaRelease> lookUp(const QString& id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return nullptr;
    }
    // The last argument makes the lookup search parent sources too; a schema that is not found
    // yields null, which leaves the pointer empty.
    return std::unique_ptr<GSettingsSchema, SchemaRelease>(
        g_settings_schema_source_lookup(source, id.toUtf8().constData(), TRUE));
}

std::optional<QString> stringOf(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    // An empty string comes back as no value, so pictureUri falls back from an empty dark URI to
    // the light one.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

void GnomeWallpaperSettings::Release::operator()(_GSettings* settings) const {
    // Handlers are matched by the callback function alone, so the handler connected in the
    // constructor is removed before the reference goes.
    g_signal_handlers_disconnect_matched(
        settings, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
        reinterpret_cast<gpointer>(&GnomeWallpaperSettings::changed), nullptr);
    g_object_unref(settings);
}

GnomeWallpaperSettings::GnomeWallpaperSettings(const QString& background,
                                               const QString& interface) {
    const auto backgroundSchema = lookUp(background);
    if (!backgroundSchema || !g_settings_schema_has_key(backgroundSchema.get(), pictureKey)) {
        return;
    }
    hasDarkPicture_ = g_settings_schema_has_key(backgroundSchema.get(), darkPictureKey);
    background_.reset(g_settings_new_full(backgroundSchema.get(), nullptr, nullptr));
    g_signal_connect(background_.get(), "changed", G_CALLBACK(&GnomeWallpaperSettings::changed),
                     this);
    if (const auto interfaceSchema = lookUp(interface);
        interfaceSchema && g_settings_schema_has_key(interfaceSchema.get(), colorSchemeKey)) {
        hasColorScheme_ = true;
        interface_.reset(g_settings_new_full(interfaceSchema.get(), nullptr, nullptr));
        g_signal_connect(interface_.get(), "changed", G_CALLBACK(&GnomeWallpaperSettings::changed),
                         this);
    }
    // Some backends announce changes only of keys read since a handler was connected.
    pictureUri();
}

GnomeWallpaperSettings::~GnomeWallpaperSettings() = default;

void GnomeWallpaperSettings::changed(_GSettings*, const char* key, void* self) {
    // Any other key of either schema, such as picture-options, is ignored without calling
    // onChange.
    if (std::strcmp(key, pictureKey) != 0 && std::strcmp(key, darkPictureKey) != 0 &&
        std::strcmp(key, colorSchemeKey) != 0) {
        return;
    }
    auto* settings = static_cast<GnomeWallpaperSettings*>(self);
    if (settings->onChange) {
        settings->onChange();
    }
}

bool GnomeWallpaperSettings::prefersDark() const {
    if (!interface_ || !hasColorScheme_) {
        return false;
    }
    gchar* scheme = g_settings_get_string(interface_.get(), colorSchemeKey);
    // Any scheme but "prefer-dark", including "default", counts as light.
    const bool dark = std::strcmp(scheme, "prefer-dark") == 0;
    g_free(scheme);
    return dark;
}

std::optional<QString> GnomeWallpaperSettings::pictureUri() const {
    if (!background_) {
        return std::nullopt;
    }
    const bool dark = prefersDark();
    if (hasDarkPicture_) {
        const std::optional<QString> darkPicture = stringOf(background_.get(), darkPictureKey);
        // Example: with prefer-dark and picture-uri-dark empty, the result is picture-uri; with
        // prefer-dark and picture-uri-dark set, the result is the dark URI.
        if (dark && darkPicture) {
            return darkPicture;
        }
    }
    return stringOf(background_.get(), pictureKey);
}

} // namespace orlet
