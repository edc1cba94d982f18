// A schema script as a table designer generates it (drop guards, tables with
// keys and the designer's index options, defaults, checks and foreign keys
// added apart and turned on, extended properties on tables and columns,
// indexes, views through sp_executesql, rows with IDENTITY_INSERT), 2,000
// batches of it, runs through the script runner with no logged error.
#include "SoporteGuiones.h"
#include "scripts/Ejecutar.h"

using namespace soporte;

namespace {

const char* const kOpcionesIndice =
    "WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, "
    "ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]";

QString propiedad(const QString& tabla, const QString& columna, const QString& texto) {
    QString s = QStringLiteral(
                    "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'%1' , "
                    "@level0type=N'SCHEMA',@level0name=N'dbo', @level1type=N'TABLE',"
                    "@level1name=N'%2'")
                    .arg(texto, tabla);
    if (!columna.isEmpty()) {
        s += QStringLiteral(", @level2type=N'COLUMN',@level2name=N'%1'").arg(columna);
    }
    return s;
}

// The batches of table number `k`; each table but the first refers to the one before.
QStringList lotesDeTabla(int k) {
    const QString t = QStringLiteral("Articulo%1").arg(k);
    const QString previa = QStringLiteral("Articulo%1").arg(k - 1);
    const QString o = QString::fromLatin1(kOpcionesIndice);
    QStringList l;
    l << QStringLiteral(
             "IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = "
             "OBJECT_ID(N'[dbo].[%1]') AND type in (N'U'))\nDROP TABLE [dbo].[%1]")
             .arg(t);
    l << QStringLiteral("SET ANSI_NULLS ON") << QStringLiteral("SET QUOTED_IDENTIFIER ON");
    l << QStringLiteral(
             "CREATE TABLE [dbo].[%1](\n"
             "\t[Id] [int] IDENTITY(1,1) NOT NULL,\n"
             "\t[Codigo] [nvarchar](20) NOT NULL,\n"
             "\t[Descripcion] [nvarchar](max) NULL,\n"
             "\t[Precio] [decimal](18, 2) NOT NULL,\n"
             "\t[Alta] [datetime] NOT NULL,\n"
             "\t[Activo] [bit] NOT NULL,\n"
             "\t[Anterior] [int] NULL,\n"
             "\t[Version] [timestamp] NOT NULL,\n"
             " CONSTRAINT [PK_%1] PRIMARY KEY CLUSTERED \n(\n\t[Id] ASC\n)%2\n"
             ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]")
             .arg(t, o);
    l << QStringLiteral(
             "CREATE UNIQUE NONCLUSTERED INDEX [IX_%1_Codigo] ON [dbo].[%1] \n(\n"
             "\t[Codigo] ASC\n)%2")
             .arg(t, o);
    l << QStringLiteral(
             "CREATE NONCLUSTERED INDEX [IX_%1_Activo] ON [dbo].[%1] \n(\n"
             "\t[Activo] ASC\n)\nINCLUDE ([Precio]) WHERE ([Activo]=(1))\n%2")
             .arg(t, o);
    l << QStringLiteral(
             "ALTER TABLE [dbo].[%1] ADD  CONSTRAINT [DF_%1_Alta]  DEFAULT (getdate()) "
             "FOR [Alta]")
             .arg(t);
    l << QStringLiteral(
             "ALTER TABLE [dbo].[%1] ADD  CONSTRAINT [DF_%1_Activo]  DEFAULT ((1)) "
             "FOR [Activo]")
             .arg(t);
    l << QStringLiteral(
             "ALTER TABLE [dbo].[%1]  WITH CHECK ADD  CONSTRAINT [CK_%1_Precio] CHECK  "
             "(([Precio]>=(0)))")
             .arg(t);
    l << QStringLiteral("ALTER TABLE [dbo].[%1] CHECK CONSTRAINT [CK_%1_Precio]").arg(t);
    if (k > 1) {
        l << QStringLiteral(
                 "ALTER TABLE [dbo].[%1]  WITH CHECK ADD  CONSTRAINT [FK_%1_%2] "
                 "FOREIGN KEY([Anterior])\nREFERENCES [dbo].[%2] ([Id])")
                 .arg(t, previa);
        l << QStringLiteral("ALTER TABLE [dbo].[%1] CHECK CONSTRAINT [FK_%1_%2]").arg(t, previa);
    }
    l << propiedad(t, QString(), QStringLiteral("Artículos del grupo %1").arg(k));
    l << propiedad(t, QStringLiteral("Codigo"), QStringLiteral("Código único"));
    l << QStringLiteral(
             "EXEC dbo.sp_executesql @statement = N'CREATE VIEW [dbo].[V_%1]\nAS\n"
             "SELECT a.Id, a.Codigo, a.Precio FROM dbo.%1 AS a WHERE a.Activo = 1 '")
             .arg(t);
    l << QStringLiteral("SET IDENTITY_INSERT [dbo].[%1] ON").arg(t);
    l << QStringLiteral(
             "INSERT [dbo].[%1] ([Id], [Codigo], [Descripcion], [Precio], [Alta], "
             "[Activo], [Anterior]) VALUES (1, N'A%2', N'Artículo ''%2''', "
             "CAST(12.50 AS Decimal(18, 2)), CAST(0x0000A1B200000000 AS DateTime), 1, "
             "%3)")
             .arg(t)
             .arg(k)
             .arg(k > 1 ? QStringLiteral("1") : QStringLiteral("NULL"));
    l << QStringLiteral("SET IDENTITY_INSERT [dbo].[%1] OFF").arg(t);
    return l;
}

QString esquema(int lotes) {
    QStringList todos;
    for (int k = 1; todos.size() < lotes; ++k) {
        todos += lotesDeTabla(k);
    }
    return todos.join(QStringLiteral("\nGO\n")) + QStringLiteral("\nGO\n");
}

TEST(EsquemaDisenador, DosMilLotesSinErroresRegistrados) {
    abrirBaseNueva();
    Operador op;
    const QString ruta = escribir(QStringLiteral("esquema.sql"), esquema(2000));
    bool permitir = true;  // the operator gave the password for the drop guards
    const scripts::ResultadoEjecutar r =
        scripts::Ejecutar(ruta, nullptr, QString(), permitir, false, scripts::OpcionesEjecutar{});
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_EQ(leer(r.archivoErrores).left(4000).toStdString(), std::string());
    EXPECT_TRUE(op.mensajes().isEmpty()) << op.mensajes().join('\n').toStdString();
    const QStringList tablas = filas("SELECT COUNT(*) FROM sys.tables WHERE name LIKE 'Articulo%'");
    const QStringList vistas = filas("SELECT COUNT(*) FROM sys.views");
    EXPECT_EQ(tablas, vistas);
    EXPECT_EQ(filas("SELECT COUNT(*) FROM sys.extended_properties WHERE minor_id > 0"), tablas);
    EXPECT_EQ(filas("SELECT a.Codigo, Alta, Activo FROM V_Articulo1 JOIN Articulo1 a ON "
                    "V_Articulo1.Id = a.Id"),
              QStringList({"A1|2013-05-02T00:00:00.000|true"}));
    // The filtered index keeps its condition.
    EXPECT_EQ(filas("SELECT has_filter FROM sys.indexes WHERE name = 'IX_Articulo1_Activo'"),
              QStringList({"1"}));
}

}  // namespace
