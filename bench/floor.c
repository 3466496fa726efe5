/* The floor: the cheapest process there is. Linked statically, it does nothing but start and end. */
int main(void)
{
    return 0;
}
