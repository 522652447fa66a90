int a = M(0x1F); int b = M2(-7);
float c = M(2.5f); const char* d = M("a\tb");
int e = XM(5); /* M(1)
 M(2) */ const char* s = "M(3)";
int f = (M(5)); // M(9) \
 continued
const char* g = "spans \
M(4)"; int h = M(-12); /*/ x */
