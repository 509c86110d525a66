// Resource numbers of the repository connection page: the controls of the
// host's page template and gencore32's texts for them.
#pragma once

#define TLMGEN_IDC_CONNECT_STRING 1010
#define TLMGEN_IDC_CONNECT_BROWSE 1011
#define TLMGEN_IDC_CONNECT_KIND 1037
#define TLMGEN_IDC_CONNECT_LABEL 1040

#define TLMGEN_IDS_INDEX_FILES 1038
#define TLMGEN_IDS_ODBC_DATABASE 1039
#define TLMGEN_IDS_DIRECTORY 1041
#define TLMGEN_IDS_CONNECT_STRING 1042
