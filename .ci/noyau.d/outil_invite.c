/* Small tools for the test machines' guest, where busybox has no such applets.
 *   outil mesure FICHIER PROGRAMME [ARG...]  runs the program; writes "wall_ms cpu_ms rss_kb"
 *                                            to FICHIER; exits with the program's status
 *   outil exclusif PORT                      holds the port open with TIOCEXCL until killed
 *   outil ouvert PORT                        holds the port open, no exclusive mode, until killed
 *   outil raccrocher PORT                    hangs the line up (TIOCVHANGUP), as a modem would
 *   outil lignes NOM...                      for each named line: "NOM CHIP OFFSET out|in held|free",
 *                                            from the GPIO character devices
 *   outil utilisateur UID PROGRAMME [ARG...] runs the program as that user and group, no others
 * Built statically for each machine by .ci/noyau. */
#include <dirent.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long millisecondes(const struct timeval* duree) {
    return duree->tv_sec * 1000L + duree->tv_usec / 1000L;
}

static int mesure(const char* fichier, char** commande) {
    struct timespec debut, fin;
    clock_gettime(CLOCK_MONOTONIC, &debut);
    const pid_t enfant = fork();
    if (enfant < 0) {
        perror("fork");
        return 125;
    }
    if (enfant == 0) {
        execv(commande[0], commande);
        perror(commande[0]);
        _exit(127);
    }
    int statut = 0;
    struct rusage usage;
    if (wait4(enfant, &statut, 0, &usage) < 0) {
        perror("wait4");
        return 125;
    }
    clock_gettime(CLOCK_MONOTONIC, &fin);
    const long mur = (fin.tv_sec - debut.tv_sec) * 1000L + (fin.tv_nsec - debut.tv_nsec) / 1000000L;
    FILE* sortie = fopen(fichier, "w");
    if (sortie != NULL) {
        fprintf(sortie, "%ld %ld %ld\n", mur, millisecondes(&usage.ru_utime) + millisecondes(&usage.ru_stime),
                usage.ru_maxrss);
        fclose(sortie);
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

static int ouvrir(const char* port) {
    const int fd = open(port, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        perror(port);
    }
    return fd;
}

static void decrire_ligne(const char* nom) {
    DIR* dossier = opendir("/dev");
    struct dirent* entree;
    while (dossier != NULL && (entree = readdir(dossier)) != NULL) {
        if (strncmp(entree->d_name, "gpiochip", 8) != 0) {
            continue;
        }
        char chemin[300];
        snprintf(chemin, sizeof chemin, "/dev/%s", entree->d_name);
        const int fd = open(chemin, O_RDONLY | O_CLOEXEC);
        struct gpiochip_info puce;
        memset(&puce, 0, sizeof puce);
        if (fd < 0 || ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &puce) < 0) {
            if (fd >= 0) close(fd);
            continue;
        }
        for (unsigned decalage = 0; decalage < puce.lines; ++decalage) {
            struct gpio_v2_line_info ligne;
            memset(&ligne, 0, sizeof ligne);  /* the kernel wants the reserved fields zero */
            ligne.offset = decalage;
            if (ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &ligne) == 0 && strcmp(ligne.name, nom) == 0) {
                printf("%s %s %u %s %s\n", nom, entree->d_name, decalage,
                       (ligne.flags & GPIO_V2_LINE_FLAG_OUTPUT) ? "out" : "in",
                       (ligne.flags & GPIO_V2_LINE_FLAG_USED) ? "held" : "free");
            }
        }
        close(fd);
    }
    if (dossier != NULL) closedir(dossier);
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "mesure") == 0) {
        return mesure(argv[2], argv + 3);
    }
    if (argc == 3 && strcmp(argv[1], "exclusif") == 0) {
        const int fd = ouvrir(argv[2]);
        if (fd < 0 || ioctl(fd, TIOCEXCL) < 0) {
            perror("TIOCEXCL");
            return 1;
        }
        for (;;) {
            pause();
        }
    }
    if (argc == 3 && strcmp(argv[1], "ouvert") == 0) {
        if (ouvrir(argv[2]) < 0) {
            return 1;
        }
        for (;;) {
            pause();
        }
    }
    if (argc == 3 && strcmp(argv[1], "raccrocher") == 0) {
        const int fd = ouvrir(argv[2]);
        if (fd < 0 || ioctl(fd, TIOCVHANGUP) < 0) {
            perror("TIOCVHANGUP");
            return 1;
        }
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "lignes") == 0) {
        for (int i = 2; i < argc; ++i) {
            decrire_ligne(argv[i]);
        }
        return 0;
    }
    if (argc >= 4 && strcmp(argv[1], "utilisateur") == 0) {
        const unsigned identifiant = (unsigned)strtoul(argv[2], NULL, 10);
        if (setgroups(0, NULL) < 0 || setgid(identifiant) < 0 || setuid(identifiant) < 0) {
            perror("utilisateur");
            return 125;
        }
        execv(argv[3], argv + 3);
        perror(argv[3]);
        return 127;
    }
    fprintf(stderr, "usage: outil mesure FICHIER PROGRAMME [ARG...] | exclusif PORT | ouvert PORT | raccrocher PORT | lignes NOM... | utilisateur UID PROGRAMME [ARG...]\n");
    return 2;
}
