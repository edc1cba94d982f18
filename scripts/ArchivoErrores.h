#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace scripts {

// A file the family names by the time of day: `prefijo` + hour, minute and
// second without leading zeros + ".TXT", in TEMP or, when TEMP is blank, the
// work folder.
QString rutaTemporal(const QString& prefijo, const QTime& hora);

// The runner's error file: 9:05:07 gives Script957.TXT.
inline QString rutaArchivoErrores(const QTime& hora) {
    return rutaTemporal(QStringLiteral("Script"), hora);
}

// One logged error: a rule of 112 asterisks, the date and time, "  Error " with
// the native number and the description, a rule, the failing batch, a rule.
// Lines end in CR LF.
QString grupoError(const QDateTime& cuando, long nativo, const QString& descripcion,
                   const QString& lote);

// The error file of one run, open for appending (so it exists, maybe empty, from
// the start); text is written in Windows-1252 as the family's files are. It is
// opened as platform::abrirPrivadoParaAgregar opens files: mode 0600, no link
// followed, another user's file refused.
class ArchivoErrores {
  public:
    // Throws platform::RunError when the file cannot be opened or is refused.
    explicit ArchivoErrores(const QString& ruta);
    void registrar(long nativo, const QString& descripcion, const QString& lote);
    void cerrar() { archivo_.close(); }
    const QString& ruta() const { return ruta_; }

  private:
    QString ruta_;
    QFile archivo_;
};

}  // namespace scripts
