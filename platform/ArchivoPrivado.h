#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Opens `f` on `ruta` for appending, as a file only its owner reads: a link is
// never followed, a new file is created with mode 0600 (an existing one of ours
// is narrowed to it), and a file that is not a plain file, belongs to another
// user or has other names is refused. Files that hold failed SQL live in shared
// temporary folders, where anyone may have planted one. Throws RunError 70.
void abrirPrivadoParaAgregar(QFile& f, const QString& ruta);

// Appends text (Windows-1252) through abrirPrivadoParaAgregar; throws RunError.
void agregarTextoPrivado(const QString& ruta, const QString& texto);

}  // namespace platform
