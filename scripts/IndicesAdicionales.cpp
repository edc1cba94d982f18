#include "scripts/IndicesAdicionales.h"

#include "db/DB_Dll.h"
#include "ui/Operador.h"

namespace scripts {

const QStringList& sentenciasIndicesAdicionales() {
    static const QStringList kIndices = {
        QStringLiteral("CREATE NONCLUSTERED INDEX [v_mv_cpte00] ON [dbo].[v_mv_cpte]([idreparto], "
                       "[tc], [idcomprobante], [idcomplemento])"),
        QStringLiteral("CREATE NONCLUSTERED INDEX IX_TA_COTIZACION ON dbo.TA_COTIZACION "
                       "(FECHA_HORA) ON [PRIMARY]"),
        QStringLiteral(" CREATE  INDEX [v_mv_cpte0] ON [dbo].[V_MV_Cpte]([IdReparto], [TC], "
                       "[FECHAESTINICIO]) ON [PRIMARY]"),
        QStringLiteral("CREATE  INDEX [v_mv_precioshis0] ON [dbo].[V_MV_PreciosHis]([IdArticulo], "
                       "[FechaHora]) ON [PRIMARY]"),
        QStringLiteral("CREATE  INDEX [IX_V_MV_PreciosHis_2] ON [dbo].[V_MV_PreciosHis]"
                       "([FechaHora], [IdArticulo]) ON [PRIMARY]"),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [mv_asientosPresentacionTarjeta] ON "
                       "[dbo].[mv_asientos]([tj_presentacion], [cuenta], [debe-haber], [importe], "
                       "[tj_liquidacion])"),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [v_mv_cpteFecha] ON [dbo].[v_mv_cpte]([fecha])"),
        QStringLiteral(" CREATE  INDEX [mv_asientos_TC] ON [dbo].[MV_ASIENTOS]([TC]) ON [PRIMARY]"),
        QStringLiteral(" CREATE  INDEX [mv_asientos_Numero] ON [dbo].[MV_ASIENTOS]([NUMERO]) ON "
                       "[PRIMARY]"),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [mv_asientos_Fecha] ON "
                       "[dbo].[mv_asientos]([fecha])"),
        QStringLiteral(" CREATE  INDEX [mv_asientos_MesAsientoPeriodoTR] ON "
                       "[dbo].[MV_ASIENTOS]([MES_OPERATIVO], [NUMERO ASIENTO], [PERIODO], "
                       "[TIPO_REG]) ON [PRIMARY]"),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [v_mv_cpte_Cuenta] ON "
                       "[dbo].[v_mv_cpte]([cuenta])"),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [v_mv_cpte_Anticipo] ON "
                       "[dbo].[v_mv_cpte]([nroanticipo]) "),
        QStringLiteral(" CREATE NONCLUSTERED INDEX [mv_asientos_idbanco] ON "
                       "[dbo].[mv_asientos]([idbanco]) "),
        QStringLiteral(" CREATE NONCLUSTERED INDEX IX_V_MA_ARTICULOS ON dbo.V_MA_ARTICULOS "
                       "(Descripcion) ON [PRIMARY]"),
        QStringLiteral("CREATE NONCLUSTERED INDEX [mv_asientos000] ON "
                       "[dbo].[mv_asientos]([tj_presentacion]) "),
        QStringLiteral("CREATE NONCLUSTERED INDEX [mv_asientos0000] ON "
                       "[dbo].[mv_asientos]([tj_liquidacion])"),
        QStringLiteral("CREATE NONCLUSTERED INDEX [mv_asientos00000] ON "
                       "[dbo].[mv_asientos]([mes_operativo], [numero asiento], [periodo], "
                       "[tipo_reg], [debe-haber], [importe])"),
    };
    return kIndices;
}

void CrearIndicesAdicionales() {
    ui::operador().msgBox(
        QStringLiteral(
            "Se crearan Indices adicionales, este proceso puede demorar unos minutos, "
            "aguarde a que el sistema le de el aviso CREACION DE INDICES FINALIZADO, por "
            "favor no interrumpa esta tarea, y asegurese que la Base de Datos no este en "
            "uso"),
        ui::mb::kOKOnly);
    db::DB_Dll& db = db::principal();
    for (const QString& indice : sentenciasIndicesAdicionales()) {
        try {
            db.EjecutaConsultaSQL(indice);
        } catch (const platform::RunError&) {
            // an index that cannot be created is skipped, like one that exists
        }
        db.gCnn->errors().Clear();
    }
    ui::operador().msgBox(QStringLiteral("CREACION DE INDICES FINALIZADO"), ui::mb::kOKOnly);
}

QStringList sentenciasTablaPercepcion() {
    return {
        QStringLiteral("CREATE TABLE [dbo].[V_TA_Percepcion] (") +
            QStringLiteral("[idPercepcion] [nvarchar] (4) NOT NULL ,") +
            QStringLiteral("[Descripcion] [nvarchar] (100) NOT NULL ,") +
            QStringLiteral("[MinimoNoImponible] [money] NULL ,") +
            QStringLiteral("[Percepcion] [int] NOT NULL ,") +
            QStringLiteral("[CIVA_Excluir1] [nvarchar] (4) NULL ,") +
            QStringLiteral("[CIVA_Excluir2] [nvarchar] (4) NULL ,") +
            QStringLiteral("[CIVA_Excluir3] [nvarchar] (4) NULL ,") +
            QStringLiteral("[IVA] [bit] NOT NULL") + QStringLiteral(") ON [PRIMARY]"),
        QStringLiteral("ALTER TABLE [dbo].[V_TA_Percepcion] WITH NOCHECK ADD ") +
            QStringLiteral("CONSTRAINT [DF_V_TA_Percepciones_MinimoNoImponible] DEFAULT (0) FOR "
                           "[MinimoNoImponible],") +
            QStringLiteral("CONSTRAINT [DF_V_TA_Percepcion_IVA] DEFAULT (0) FOR [IVA],") +
            QStringLiteral("CONSTRAINT [PK_V_TA_Percepciones] PRIMARY KEY  NONCLUSTERED") +
            QStringLiteral("(") + QStringLiteral("[idPercepcion]") +
            QStringLiteral(")  ON [PRIMARY]"),
    };
}

}  // namespace scripts
