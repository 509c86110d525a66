// node's odbc package over the shop's catalog: a join with GROUP BY, a
// parameterised query, the columns of a result as the package sees them,
// and a cursor fetching ten rows at a time.
const odbc = require('odbc');

async function main() {
    const connection = await odbc.connect('DSN=Shop');
    const totals = await connection.query(
        'SELECT C.NAME, COUNT(*) AS ORDERS, SUM(O.QUANTITY) AS ITEMS' +
        ' FROM CUSTOMERS C, ORDERS O WHERE C.CUSTOMER_ID = O.CUSTOMER_ID' +
        ' GROUP BY C.NAME ORDER BY C.NAME');
    for (const row of totals) {
        console.log(`${row.NAME}|${row.ORDERS}|${row.ITEMS}`);
    }
    console.log(totals.columns.map((c) => `${c.name}:${c.dataTypeName}`).join(' '));
    const orders = await connection.query(
        'SELECT ORDER_ID, ITEM, AMOUNT FROM ORDERS WHERE CUSTOMER_ID = ? AND AMOUNT > ?' +
        ' ORDER BY ORDER_ID', [2, 20]);
    for (const row of orders) {
        console.log(`${row.ORDER_ID}|${row.ITEM}|${row.AMOUNT}`);
    }
    console.log(`${orders.length} orders`);
    // Cursors fetching several rows at a time: ten (more than there are)
    // and three (full batches, then the rest).
    for (const fetchSize of [10, 3]) {
        const cursor = await connection.query(
            'SELECT ORDER_ID, ITEM FROM ORDERS ORDER BY ORDER_ID', { cursor: true, fetchSize });
        let fetched = 0;
        for (let batch = await cursor.fetch(); batch.length > 0; batch = await cursor.fetch()) {
            fetched += batch.length;
            console.log(`batch of ${batch.length}: ${batch.map((row) => row.ORDER_ID).join(',')}`);
        }
        await cursor.close();
        console.log(`${fetched} orders by cursor of ${fetchSize}`);
    }
    await connection.close();
}

main().catch((error) => {
    console.log(`failed: ${error.message}`);
    for (const detail of error.odbcErrors || []) {
        console.log(`  ${detail.state} ${detail.message}`);
    }
    process.exitCode = 1;
});
