// Informational messages (PRINT, a low-severity RAISERROR) are not failures
// of a save: only errors are.
#include "ConDemo.h"

namespace prueba {
namespace {

TEST_F(ConDemo, UnMensajeInformativoNoHaceFallarElGrabado) {
    d->seleccionarTabla(QStringLiteral("MA_CHOFERES"));
    d->comando(QStringLiteral("NUEVO"));
    d->editor.txtFieldName = QStringLiteral("Aviso");
    d->cboFieldType_Click(QStringLiteral("int"));
    d->chkValida_Click(true);
    d->editor.txtValidationRule =
        QStringLiteral("PRINT 'aviso'\r\nRAISERROR('solo informa', 10, 1)");
    EXPECT_TRUE(d->GrabarCampo());
    EXPECT_TRUE(operador.mostrados().empty());
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                                 "TABLE_NAME = 'MA_CHOFERES' AND COLUMN_NAME = 'P_Aviso'")),
              QStringLiteral("1"));

    // An error in the same place still fails it, and nothing stays.
    d->comando(QStringLiteral("NUEVO"));
    d->editor.txtFieldName = QStringLiteral("Falla");
    d->cboFieldType_Click(QStringLiteral("int"));
    d->chkValida_Click(true);
    d->editor.txtValidationRule = QStringLiteral("PRINT 'antes'\r\nRAISERROR('no', 16, 1)");
    EXPECT_FALSE(d->GrabarCampo());
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                                 "TABLE_NAME = 'MA_CHOFERES' AND COLUMN_NAME = 'P_Falla'")),
              QStringLiteral("0"));
}

}  // namespace
}  // namespace prueba
