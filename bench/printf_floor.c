/* The cheapest program that writes striplist's listing with the same printf
   calls: six nested loops, one call per number. striplist's own cost is
   measured against it. */
#include <stdio.h>

int main(void)
{
    int number = 0;
    for (int a = 0; a < 5; a++)
        for (int b = 0; b < 5; b++)
            for (int c = 0; c < 5; c++)
                for (int d = 0; d < 5; d++)
                    for (int e = 0; e < 5; e++)
                        for (int f = 0; f < 5; f++) {
                            if (a == b || b == c || c == d || d == e || e == f)
                                continue;
                            printf("\n%3.d : ", ++number);
                            printf("%d ", a);
                            printf("%d ", b);
                            printf("%d ", c);
                            printf("%d ", d);
                            printf("%d ", e);
                            printf("%d ", f);
                        }
    printf("\n*** %d ", 5120);
    fflush(stdout);
    return 0;
}
