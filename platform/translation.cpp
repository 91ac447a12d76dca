#include "platform/translation.h"

#include "platform/file_read.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <optional>

namespace {

using Catalog = QHash<QByteArray, QString>;

Catalog& LoadedCatalog() {
    static Catalog catalog;
    return catalog;
}

QString& LoadedCatalogLanguage() {
    static QString language;
    return language;
}

constexpr quint32 kMagic = 0x950412de;
constexpr quint32 kSwappedMagic = 0xde120495;

// Reads the 32-bit words of a GNU MO file in the byte order its magic number tells.
class MoReader {
public:
    explicit MoReader(const QByteArray& data) : data_(data) {}

    std::optional<Catalog> Read() {
        const auto magic = Word(0);
        if (!magic || (*magic != kMagic && *magic != kSwappedMagic))
            return std::nullopt;
        swapped_ = *magic == kSwappedMagic;
        const auto count = Word(8), originals = Word(12), translations = Word(16);
        if (!count || !originals || !translations)
            return std::nullopt;
        Catalog catalog;
        for (quint32 i = 0; i < *count; ++i) {
            const auto original = String(*originals + 8 * qint64{i});
            const auto translation = String(*translations + 8 * qint64{i});
            if (!original || !translation)
                return std::nullopt;
            catalog.insert(*original, QString::fromUtf8(*translation));
        }
        return catalog;
    }

private:
    std::optional<quint32> Word(qint64 offset) const {
        if (offset < 0 || offset + 4 > data_.size())
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const uchar*>(data_.constData() + offset);
        return swapped_ ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
    }

    // The text of a (length, offset) descriptor, up to its first NUL: plural forms follow it.
    std::optional<QByteArray> String(qint64 descriptor) const {
        const auto length = Word(descriptor), offset = Word(descriptor + 4);
        if (!length || !offset || qint64{*offset} + *length > data_.size())
            return std::nullopt;
        const QByteArray text = data_.mid(*offset, *length);
        const qsizetype nul = text.indexOf('\0');
        return nul < 0 ? text : text.left(nul);
    }

    const QByteArray& data_;
    bool swapped_ = false;
};

bool DeclaresUtf8(const Catalog& catalog) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*UTF-8\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(catalog.value(QByteArray())).hasMatch();
}

// A catalog of the program's own folder; one that cannot be read leaves the texts English.
std::optional<QByteArray> CatalogBytes(const QString& path) {
    // Far above a catalog of every text of the program (about 100 KB).
    constexpr qint64 kMaxCatalogBytes = 16 * 1024 * 1024;
    try {
        return ReadRegularFile(path, kMaxCatalogBytes);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

QString Lookup(const QByteArray& text) {
    // The empty text keys the catalog's header, which is no translation of anything.
    if (text.isEmpty())
        return {};
    const Catalog& catalog = LoadedCatalog();
    if (!catalog.isEmpty()) {
        const auto found = catalog.constFind(text);
        if (found != catalog.constEnd() && !found->isEmpty())
            return *found;
    }
    return QString::fromUtf8(text);
}

} // namespace

QString Translate(LaterText text) {
    return Lookup(QByteArray(text.English()));
}

QString TranslateStored(const QString& text) {
    return Lookup(text.toUtf8());
}

bool LoadTranslations(const QString& localeDir, const QStringList& languages) {
    for (const QString& language : languages) {
        const std::optional<QByteArray> data = CatalogBytes(
            QStringLiteral("%1/%2/LC_MESSAGES/%3.mo").arg(localeDir, language, kTextDomain));
        if (!data)
            continue;
        const std::optional<Catalog> catalog = MoReader(*data).Read();
        if (catalog && DeclaresUtf8(*catalog)) {
            LoadedCatalog() = *catalog;
            LoadedCatalogLanguage() = language;
            return true;
        }
    }
    return false;
}

QStringList SystemLanguages() {
    QStringList languages;
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QString underscored = QString(name).replace(u'-', u'_');
        for (const QString& candidate : {underscored, underscored.section(u'_', 0, 0)}) {
            if (!candidate.isEmpty() && !languages.contains(candidate))
                languages.append(candidate);
        }
    }
    return languages;
}

QString LoadedLanguage() {
    return LoadedCatalogLanguage();
}

void UnloadTranslations() {
    LoadedCatalog().clear();
    LoadedCatalogLanguage().clear();
}
