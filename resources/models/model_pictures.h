// Identifiers of the model database's own pictures: each is the identifier of
// the data record that holds it in zq_m5530_pcl6.ddds (made by picturegen
// from zq_m5530_pcl6.pictures).
#define IDB_MODEL_PICTURE 1
#define IDB_MODEL_PRODUCT_IMAGE 2
#define IDB_MODEL_PRINTER_BASE 3
#define IDB_MODEL_LOWER_TRAY 4
#define IDB_MODEL_FINISHER 5
#define IDB_MODEL_PUNCH 6
