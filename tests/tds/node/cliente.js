// A client nobody here wrote: the npm package "mssql" (tedious) logs in, runs a
// batch with a PRINT, an error and two result sets, a parameterised query, a
// transaction that is rolled back and one that is committed, the newer date
// and time types with their scale, and a cancel.
// Prints what it saw as one JSON line. CIFRAR=1 asks for TLS (any certificate).
const sql = require('mssql');

async function main() {
  const pool = await new sql.ConnectionPool({
    server: '127.0.0.1',
    port: Number(process.env.PUERTO),
    user: 'admin',
    password: process.env.CLAVE,
    database: 'Gestion',
    options: { encrypt: process.env.CIFRAR === '1', trustServerCertificate: true },
    pool: { max: 1, min: 0 },
    requestTimeout: 60000,
  }).connect();
  const out = {};

  const lote = pool.request();
  out.mensajes = [];
  lote.on('info', (i) => out.mensajes.push({ numero: i.number, texto: i.message }));
  const r = await lote.query("PRINT 'hola'; SELECT 1 AS a; SELECT N'Peña' AS b, 2.5 AS c");
  out.conjuntos = r.recordsets.length;
  out.a = r.recordsets[0][0].a;
  out.b = r.recordsets[1] ? r.recordsets[1][0].b : null;

  try {
    await pool.request().query('SELECT 1 AS x; SELECT * FROM NoExiste');
  } catch (e) {
    out.error = { numero: e.number, clase: e.class, texto: e.message };
  }

  const p = await pool.request()
    .input('id', sql.Int, 7)
    .input('nombre', sql.NVarChar(60), "O'Brien'); DROP TABLE Movimientos; --")
    .query('SELECT @id AS id, @nombre AS nombre');
  out.parametros = p.recordset[0];

  const deshecha = new sql.Transaction(pool);
  await deshecha.begin();
  await new sql.Request(deshecha).query('INSERT INTO Movimientos VALUES (1)');
  await deshecha.rollback();
  const confirmada = new sql.Transaction(pool);
  await confirmada.begin();
  await new sql.Request(confirmada).query('INSERT INTO Movimientos VALUES (2)');
  await confirmada.commit();
  out.movimientos = (await pool.request().query('SELECT id FROM Movimientos')).recordset.map((f) => f.id);

  const fechas = await pool.request().query('SELECT t, d2, o FROM Fechas');
  out.fechas = {};
  for (const nombre of ['t', 'd2', 'o']) {
    const c = fechas.recordset.columns[nombre];
    out.fechas[nombre] = {
      tipo: c.type.declaration,
      escala: c.scale,
      valor: fechas.recordset[0][nombre].toISOString(),
    };
  }

  const larga = pool.request();
  const promesa = larga.query('SELECT COUNT(*) AS n FROM T a, T b, T c');
  setTimeout(() => larga.cancel(), 100);
  try {
    await promesa;
    out.cancelada = 'no';
  } catch (e) {
    out.cancelada = e.code;
  }
  out.despues = (await pool.request().query('SELECT 5 AS v')).recordset[0].v;

  await pool.close();
  console.log(JSON.stringify(out));
}

main().catch((e) => {
  console.log(JSON.stringify({ fallo: String(e && e.message), codigo: e && e.code }));
  process.exit(1);
});
